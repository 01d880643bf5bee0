// The management web server's pages opened by the store program.
#include "store/management_pages.h"

#include "core/session.h"

#include <QTest>

using namespace qx::store;

namespace {
const QString Base = QStringLiteral("http://web.example:9090");
}

class TestManagementPages : public QObject {
    Q_OBJECT

    qx::TUSER_INFO user;

private slots:
    void init()
    {
        // The user is rebuilt before every test, so the StoreID that idCannotAddQueryKeys changes
        // does not carry into later tests.
        user = {};
        user.StoreID = QStringLiteral("store01");
        user.AgencyID = QStringLiteral("agency01");
        user.StoreComnumber = QStringLiteral("123-45-67890");
    }

    void baseIsTheWebServerOfTheSettings()
    {
        qx::DeploymentSettings settings;
        settings.webHost = QStringLiteral("web.example");
        settings.webPort = 9191;
        QCOMPARE(managementServerBase(settings), QStringLiteral("http://web.example:9191"));
    }

    // Each row ties one StorePage to its caption and full address; the notice page takes adm_id
    // from AgencyID and adds store_id, settlement and charge take adm_id from StoreID with
    // adm_ctype=7, and the sales page passes the company number unchanged.
    void pages_data()
    {
        QTest::addColumn<StorePage>("page");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("url");
        QTest::newRow("notice") << StorePage::Notice << "공지사항"
                                << Base + "/notice_list2.php?adm_id=agency01&store_id=store01";
        QTest::newRow("settlement") << StorePage::StoreSettlement << "상점정산"
                                    << Base + "/calculate_company.php?adm_id=store01&adm_ctype=7";
        QTest::newRow("charge") << StorePage::ChargeAndFees << "충전금/월관리비 관리"
                                << Base + "/money_request_list.php?adm_id=store01&adm_ctype=7";
        QTest::newRow("sales") << StorePage::SalesManagement << "판매관리ASP"
                               << Base + "/asp/?store_id=store01&comnumber=123-45-67890";
    }
    void pages()
    {
        QFETCH(StorePage, page);
        QFETCH(QString, caption);
        QFETCH(QString, url);
        // Base is handed in rather than read from settings, so each expected URL is Base plus a
        // fixed path and query.
        const PageLink link = storePage(page, user, Base);
        QCOMPARE(link.caption, caption);
        QCOMPARE(link.url.toString(), url);
    }

    // A StoreID holding & and = must stay one query value: s1&adm_ctype=1 is encoded as
    // s1%26adm_ctype%3D1, so the only adm_ctype key the server sees is the 7 the page adds.
    void idCannotAddQueryKeys()
    {
        user.StoreID = QStringLiteral("s1&adm_ctype=1");
        const QUrl url = storePage(StorePage::StoreSettlement, user, Base).url;
        QCOMPARE(url.toString(QUrl::FullyEncoded),
                 Base + "/calculate_company.php?adm_id=s1%26adm_ctype%3D1&adm_ctype=7");
    }

    void delayCheckFile()
    {
        // The file name is delaychk_ plus the agency ID plus .html, under /delayData below Base.
        QCOMPARE(delayCheckUrl(QStringLiteral("agency01"), Base).toString(),
                 Base + "/delayData/delaychk_agency01.html");
        // An agency ID cannot leave the load-state folder.
        QCOMPARE(delayCheckUrl(QStringLiteral("../x"), Base).path(QUrl::FullyEncoded),
                 QStringLiteral("/delayData/delaychk_..%2Fx.html"));
    }
};

QTEST_GUILESS_MAIN(TestManagementPages)
#include "test_management_pages.moc"
