/*
 * Overload of NoticeSource::failed that passes the database's lastError as the logged reason.
 */
#include "pos/pos_notice.h"

#include "pos/pos_database.h"

namespace qx::pos {

void NoticeSource::failed(const TmsDB &db, const QString &where, const QString &text)
{
    failed(where, db.lastError(), text);
}

} // namespace qx::pos
