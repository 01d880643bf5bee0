#include "message_box.h"
#include "log.h"

namespace qx {

namespace {

class HeadlessPresenter final : public MessagePresenter {
public:
    int present(MessageKind, const QString &caption, const QString &text) override
    {
        Log(QStringLiteral("GMessagebox [%1] %2").arg(caption, text));
        return mrOk;
    }
};

HeadlessPresenter headlessPresenter;
MessagePresenter *currentPresenter = &headlessPresenter;
BoxCloseTimer *currentBoxCloseTimer = nullptr;

} // namespace

void setMessagePresenter(MessagePresenter *presenter)
{
    currentPresenter = presenter ? presenter : &headlessPresenter;
}

void setBoxCloseTimer(BoxCloseTimer *timer)
{
    currentBoxCloseTimer = timer;
}

std::optional<MessageKind> messageKindOf(const QString &code)
{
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
    if (currentBoxCloseTimer)
        currentBoxCloseTimer->arm(kind);
    return currentPresenter->present(kind, MessageCaption, text);
}

} // namespace

int GMessagebox(const QString &ss_Msg, const QString &ss_msg_cd)
{
    const auto kind = messageKindOf(ss_msg_cd);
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

} // namespace qx
