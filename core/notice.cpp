/*
 * Turns answer states into the notices a person reads and lets controllers emit them through the
 * notice signal. reportRead and reportStatement emit any notice and also return whether the answer
 * succeeded.
 */
#include "core/notice.h"

#include "core/log.h"

namespace qx {

std::optional<Notice> readNotice(const AnswerState &answer)
{
    if (answer.status() != AnswerStatus::Refused)
        return std::nullopt;
    // The server's cause is used both as the text shown and as the cause kept.
    return Notice{MessageKind::Error, answer.cause(), answer.cause()};
}

std::optional<Notice> statementNotice(const AnswerState &outcome)
{
    // An unreadable answer shows the fixed failure text and keeps its cause; every other status is
    // handled as a read.
    if (outcome.status() == AnswerStatus::Unreadable)
        return Notice{MessageKind::Error, StatementFailedText, outcome.cause()};
    return readNotice(outcome);
}

void NoticeSource::tell(const QString &text, MessageKind kind)
{
    emit notice(Notice{kind, text, {}});
}

void NoticeSource::failed(const QString &where, const QString &cause, const QString &text)
{
    // The log line joins where and cause with a colon, for example "frmX:timeout".
    Log(where + QLatin1Char(':') + cause);
    emit notice(Notice{MessageKind::Error, text, cause});
}

void NoticeSource::report(const std::optional<Notice> &notice)
{
    if (notice)
        emit this->notice(*notice);
}

bool NoticeSource::reportRead(const AnswerState &answer)
{
    report(readNotice(answer));
    return answer.ok();
}

bool NoticeSource::reportStatement(const AnswerState &outcome)
{
    report(statementNotice(outcome));
    return outcome.ok();
}

} // namespace qx
