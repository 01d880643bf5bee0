#include "select_records.h"

#include "core/envelopes.h"
#include "core/paths.h"
#include "core/request_channel.h"

namespace qx::store {

namespace {

// GTx_Select leaves the user field empty; the surcharge read names the user.
QString selectPage(const QString &sql, const QString &userId)
{
    if (userId.isEmpty())
        return GTx_Select(sql, TIMEOUT_DEFAULT_MS);
    const QString envelope =
        fillTemplate(GTx_XmlFileLoad(XMLDIRECTORY + QStringLiteral("SEL01.XML")), userId, KEY_SELECT, sql);
    QStringList pages;
    int errorCode = 0;
    if (!dm || !dm->SendSock(envelope, pages, errorCode, TIMEOUT_DEFAULT_MS) || pages.isEmpty())
        return {};
    return pages.first();
}

} // namespace

std::optional<QList<QStringList>> selectRecords(const QString &sql, const QString &userId)
{
    const QString page = selectPage(sql, userId);
    const AnswerRecords answer = readAnswer({page});
    if (!answer.ok() || GetXmlClientKey(page) != KEY_SELECT)
        return std::nullopt;
    return answer.records;
}

} // namespace qx::store
