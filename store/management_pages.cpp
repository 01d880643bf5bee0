#include "management_pages.h"


namespace qx::store {

namespace {

// QUrl::toPercentEncoding keeps only unreserved characters, so "&", "=" or a space in an ID
// becomes %XX. The result is plain ASCII, which is why fromLatin1 reads it back.
QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

QString managementServerBase(const DeploymentSettings &settings)
{
    return QStringLiteral("http://%1:%2").arg(settings.webHost).arg(settings.webPort);
}

PageLink storePage(StorePage page, const TUSER_INFO &user, const QString &base)
{
    const QString store = encoded(user.StoreID);
    switch (page) {
    case StorePage::Notice:
        return {QStringLiteral("공지사항"), QUrl(base + QStringLiteral("/notice_list2.php?adm_id=")
                                                + encoded(user.AgencyID) + QStringLiteral("&store_id=") + store)};
    case StorePage::StoreSettlement:
        return {QStringLiteral("상점정산"),
                QUrl(base + QStringLiteral("/calculate_company.php?adm_id=") + store + QStringLiteral("&adm_ctype=7"))};
    case StorePage::ChargeAndFees:
        return {QStringLiteral("충전금/월관리비 관리"), QUrl(base + QStringLiteral("/money_request_list.php?adm_id=")
                                                       + store + QStringLiteral("&adm_ctype=7"))};
    case StorePage::SalesManagement:
        return {QStringLiteral("판매관리ASP"), QUrl(base + QStringLiteral("/asp/?store_id=") + store
                                                  + QStringLiteral("&comnumber=")
                                                  + encoded(user.StoreComnumber))};
    }
    // Reached only by a value outside the four pages, which gets an empty caption and an empty
    // QUrl.
    return {};
}

QUrl delayCheckUrl(const QString &agencyId, const QString &base)
{
    return QUrl(base + QStringLiteral("/delayData/delaychk_") + encoded(agencyId) + QStringLiteral(".html"));
}

} // namespace qx::store
