#include "pos/pos_notice.h"

#include "core/log.h"

namespace qx::pos {

void NoticeSource::tell(const QString &text)
{
    emit notice(PosNotice{MessageKind::Information, text, {}});
}

void NoticeSource::failed(const QString &where, const QString &cause, const QString &text)
{
    Log(where + QLatin1Char(':') + cause);
    emit notice(PosNotice{MessageKind::Error, text, cause});
}

} // namespace qx::pos
