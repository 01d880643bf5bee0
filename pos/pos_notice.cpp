#include "pos/pos_notice.h"

#include "pos/pos_database.h"

#include "core/log.h"

namespace qx::pos {

void NoticeSource::tell(const QString &text)
{
    emit notice(PosNotice{MessageKind::Information, text, {}});
}

void NoticeSource::failed(const TmsDB &db, const QString &where, const QString &text)
{
    Log(where + QLatin1Char(':') + db.lastError());
    emit notice(PosNotice{MessageKind::Error, text, db.lastError()});
}

} // namespace qx::pos
