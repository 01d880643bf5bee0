/*
 * Routes every message box and standing notice through one replaceable presenter. The default is a
 * headless presenter that logs each message and answers OK. showBox first lets an active
 * TimerNoticeScope turn information and error messages into a notice for its topic, then arms the
 * optional close timer, then presents. Scopes nest through a chain of outer pointers. Notices are
 * kept once per topic in a table, which is emptied whenever the presenter changes.
 */
#include "message_box.h"
#include "log.h"

#include <QHash>

namespace qx {

namespace {

class HeadlessPresenter final : public MessagePresenter {
public:
    int present(MessageKind, const QString &caption, const QString &text) override
    {
        Log(QStringLiteral("GMessagebox [%1] %2").arg(caption, text));
        return mrOk;
    }
    void showNotice(const QString &, const QString &) override {}
    void clearNotice(const QString &) override {}
};

HeadlessPresenter headlessPresenter;
MessagePresenter *currentPresenter = &headlessPresenter;
QHash<QString, QString> standingNotices; // topic -> text
BoxCloseTimer *currentBoxCloseTimer = nullptr;
TimerNoticeScope *currentTimerScope = nullptr;

} // namespace

void setMessagePresenter(MessagePresenter *presenter)
{
    // A null presenter restores the headless one. Clearing the table lets the new presenter
    // receive notices again.
    currentPresenter = presenter ? presenter : &headlessPresenter;
    standingNotices.clear();
}

void setBoxCloseTimer(BoxCloseTimer *timer)
{
    currentBoxCloseTimer = timer;
}

std::optional<MessageKind> messageKindOf(const QString &code)
{
    // A one-letter code is padded, so "E" becomes "VNTAE", and the kind is read from the fifth
    // character. A code shorter than five characters gives no kind.
    const QString full = code.size() == 1 ? QStringLiteral("VNTA") + code : code;
    if (full.size() < 5)
        return std::nullopt;
    switch (full.at(4).unicode()) {
    case 'I':
        return MessageKind::Information;
    case 'Q':
        return MessageKind::Question;
    case 'W':
        return MessageKind::Warning;
    case 'E':
        return MessageKind::Error;
    default:
        return std::nullopt;
    }
}

namespace {

int showBox(MessageKind kind, const QString &text)
{
    if (TimerNoticeScope::divert(kind, text))
        return mrOk;
    if (currentBoxCloseTimer)
        currentBoxCloseTimer->arm(kind);
    return currentPresenter->present(kind, MessageCaption, text);
}

} // namespace

int GMessagebox(const QString &ss_Msg, const QString &ss_msg_cd)
{
    const auto kind = messageKindOf(ss_msg_cd);
    // An unknown code shows nothing and returns mrNone.
    return kind ? showBox(*kind, ss_Msg) : mrNone;
}

void inform(const QString &text)
{
    showBox(MessageKind::Information, text);
}

bool ask(const QString &text)
{
    return showBox(MessageKind::Question, text) == mrOk;
}

void fail(const QString &text)
{
    showBox(MessageKind::Error, text);
}

TimerNoticeScope::TimerNoticeScope(QString topic) : m_topic(std::move(topic)), m_outer(currentTimerScope)
{
    currentTimerScope = this;
}

TimerNoticeScope::~TimerNoticeScope()
{
    currentTimerScope = m_outer;
    // A scope that reported nothing during its run clears its topic's earlier notice.
    if (!m_reported)
        clearNotice(m_topic);
}

bool TimerNoticeScope::divert(MessageKind kind, const QString &text)
{
    // Questions and warnings are never diverted; they always reach the presenter.
    const bool asks = kind == MessageKind::Question || kind == MessageKind::Warning;
    if (!currentTimerScope || asks)
        return false;
    currentTimerScope->m_reported = true;
    notice(currentTimerScope->m_topic, text);
    return true;
}

void notice(const QString &topic, const QString &text)
{
    // The same text again for a topic neither logs nor redraws.
    if (standingNotices.value(topic) == text)
        return;
    standingNotices.insert(topic, text);
    Log(QStringLiteral("notice [%1] %2").arg(topic, text));
    currentPresenter->showNotice(topic, text);
}

void clearNotice(const QString &topic)
{
    if (standingNotices.remove(topic) > 0)
        currentPresenter->clearNotice(topic);
}

} // namespace qx
