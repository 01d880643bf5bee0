#pragma once
#include <QString>

#include <optional>

namespace qx {

enum class MessageKind { Information, Question, Warning, Error };

// Modal results, numbered as the classic toolkit numbers them.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

// Caption of every message box: the application title.
inline const QString MessageCaption = QStringLiteral("QX");

// Shows a message box and returns mrOk or mrCancel. Information and Error
// offer OK; Question and Warning offer OK and Cancel.
// Notices are the non-modal side: what a timer or the channel reports
// while the desk goes on (a lost connection, a board that cannot load). One
// notice per topic stands at a time; it is replaced, never stacked, and
// taken away when the topic is well again.
class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual int present(MessageKind kind, const QString &caption, const QString &text) = 0;
    virtual void showNotice(const QString &topic, const QString &text) = 0;
    virtual void clearNotice(const QString &topic) = 0;
};

// Armed just before each box opens, so that the main window can close
// information boxes by itself.
class BoxCloseTimer {
public:
    virtual ~BoxCloseTimer() = default;
    virtual void arm(MessageKind kind) = 0;
};

// Installs the presenter / close timer used by GMessagebox; nullptr restores
// the default: a headless presenter that logs the text and answers OK (so
// programs without a screen and tests never block), and no close timer.
void setMessagePresenter(MessagePresenter *presenter);
void setBoxCloseTimer(BoxCloseTimer *timer);

// The kind selected by a message code: one-letter codes get "VNTA" in front,
// then the fifth character decides ("I", "Q", "W", "E"); none for any other.
std::optional<MessageKind> messageKindOf(const QString &code);

// Shows ss_Msg in the box of kind given by ss_msg_cd and returns the modal
// result; a code of no kind shows nothing and returns mrNone.
int GMessagebox(const QString &ss_Msg, const QString &ss_msg_cd);

// The same boxes by kind, for messages that carry no message code.
void inform(const QString &text);
// True when the user answered OK.
bool ask(const QString &text);
void fail(const QString &text);

// The notice of `topic` (non-modal, written to the log once when it changes).
void notice(const QString &topic, const QString &text);
void clearNotice(const QString &topic);
inline const QString ConnectionTopic = QStringLiteral("connection");
// The boards' status line after a load that did not arrive whole.
inline const QString LoadFailedStatus = QStringLiteral("불러오지 못했습니다. 다음 갱신 때 다시 불러옵니다.");

// Held by a timer's handler while it runs: a box its loads would show (an
// error, a notice to the user; never a question) becomes the notice of the
// timer's topic instead, so a lasting failure shows one notice, not a box
// per tick; a run that reports nothing takes that notice away again.
class TimerNoticeScope {
public:
    explicit TimerNoticeScope(QString topic);
    ~TimerNoticeScope();
    TimerNoticeScope(const TimerNoticeScope &) = delete;
    TimerNoticeScope &operator=(const TimerNoticeScope &) = delete;

    // Takes what would have been a box; false for what must still ask.
    static bool divert(MessageKind kind, const QString &text);

private:
    QString m_topic;
    TimerNoticeScope *m_outer;
    bool m_reported = false;
};

} // namespace qx
