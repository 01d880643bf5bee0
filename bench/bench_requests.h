#pragma once
// Requests as the programs send them, signed with the benchmarks' session key.
#include "core/envelopes.h"
#include "core/sql_text.h"
#include "core/statements/store_statements.h"
#include "servers/middleware/frame_codec.h"
#include "tests/servers/middleware/request_templates.h"

#include <QHash>

namespace bench {

inline const QByteArray kSessionKey = "bench session key";

// A request template, read from the source tree once: the load clients make
// requests while they measure.
inline const QString &templateNamed(const QString &name)
{
    static QHash<QString, QString> read;
    auto found = read.constFind(name);
    if (found == read.constEnd())
        found = read.insert(name, requestTemplate(name));
    return *found;
}

// A request as the programs send it.
inline QByteArray requestFrame(const QString &templateName, const QString &sql, const QString &token)
{
    const QString body = qx::fillTemplate(templateNamed(templateName), {}, qx::KEY_SELECT, token, sql);
    return qx::mw::encodeFrame(qx::mw::kRequestCode, body.toUtf8());
}

inline QString changeCheckSql(const QString &storeId)
{
    return qx::fillSqlTexts(qx::statements::StoreChangeCheck.text(), {storeId});
}

inline QString boardSql(const QString &storeId, const QString &start, const QString &end)
{
    return qx::fillSqlTexts(qx::statements::StoreBoard.text(), {storeId, start, end});
}

} // namespace bench
