#include "core/notice.h"

#include "core/log.h"

namespace qx {

void NoticeSource::tell(const QString &text, MessageKind kind)
{
    emit notice(Notice{kind, text, {}});
}

void NoticeSource::failed(const QString &where, const QString &cause, const QString &text)
{
    Log(where + QLatin1Char(':') + cause);
    emit notice(Notice{MessageKind::Error, text, cause});
}

} // namespace qx
