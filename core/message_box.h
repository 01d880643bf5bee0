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
class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual int present(MessageKind kind, const QString &caption, const QString &text) = 0;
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

} // namespace qx
