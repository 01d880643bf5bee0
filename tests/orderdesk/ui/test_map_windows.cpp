// The map search window and the address finder on the real management web
// server's pages: what a page puts in its title reaches the program as a
// parsed pick.
#include "core/session.h"
#include "live_web_server.h"

#include "orderdesk/ui/session_header.h"
#include "orderdesk/ui/daum_zipcode.h"
#include "orderdesk/ui/map_view.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

using namespace qx::orderdesk;

// One live web server, one session token and one shown owner window are set up in initTestCase and
// shared by both tests; each test builds its own window on top of them.
class TestMapWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<LiveWebServer> m_web;
    // The desk's session: the token the browser windows send, the store's place.
    qx::ProgramSession m_session;
    std::unique_ptr<QMainWindow> m_owner;

    // Default settings except webPort, so the windows load their pages from the live server; it
    // needs m_web to be started, so it may only be called after initTestCase.
    qx::DeploymentSettings settings() const
    {
        qx::DeploymentSettings s;
        s.webPort = m_web->port();
        return s;
    }

    // runJavaScript returns at once and calls back later; QTRY_VERIFY spins the event loop until
    // the callback has set done. The script's result is ignored, and only its completion is
    // awaited.
    static void run(QWebEngineView *view, const QString &script)
    {
        bool done = false;
        view->page()->runJavaScript(script, [&done](const QVariant &) { done = true; });
        QTRY_VERIFY(done);
    }

    // Waits up to 30 seconds for loadFinished and checks that the first emission's bool argument
    // is true, i.e. the page loaded successfully. Later emissions are not looked at, so a spy must
    // be cleared before it is reused.
    static void waitLoaded(QSignalSpy &loaded)
    {
        QVERIFY(loaded.wait(30000));
        QVERIFY(loaded.first().first().toBool());
    }

private slots:
    void initTestCase()
    {
        QX_START_LIVE_WEB_SERVER(m_web);
        // The map test expects its pick to come from this row. The GPS column gives 37.5800000 and
        // 126.9700000, the name, district, road and number give "서울특별시 종로구 시험로 12", and the name,
        // district, dong and lot give "서울특별시 종로구 시험동 77-7".
        QVERIFY(m_web->run(QStringLiteral("INSERT INTO ZIPCODE (ZIPNO, ADDR02, ADDR02_NM, ADDR04, ADDR09, ADDR11, ADDR12, "
                                          "ADDR13, GPS) VALUES ('03000', 'SEOUL', N'서울특별시', N'종로구', N'시험동', "
                                          "N'시험로', '12', '77-7', '37.5800000,126.9700000')"))
                    .ok);
        // The pages open to the desk's session, whose token the browser windows send.
        m_session.token = LiveWebServer::tokenFor(qx::mw::SessionRole::Store, QStringLiteral("demo01"));
        // The token must reach the server before any window opens a page; otherwise the pages
        // would not open in the desk's session.
        qx::orderdesk::sendSessionTokenTo(QStringLiteral("127.0.0.1"), m_web->port(), m_session.token);
        // A visible owner gives both windows a parent on screen.
        m_owner = std::make_unique<QMainWindow>();
        m_owner->setGeometry(50, 40, 1600, 1000);
        m_owner->show();
    }
    void cleanupTestCase()
    {
        // The owner and its windows go before the server they talk to.
        m_owner.reset();
        m_web.reset();
    }

    void aPickOnTheMapReportsThePlace()
    {
        // MapX comes first in the page's query, so these two values become "gps=37.5801,126.9701".
        m_session.user.MapX = QStringLiteral("37.5801");
        m_session.user.MapY = QStringLiteral("126.9701");
        TfrmMapView window(settings(), m_session.user, m_owner.get());
        QVERIFY(!window.isVisible());
        // The spy is made before showMapSearch so that it catches the load that showing starts.
        QSignalSpy loaded(window.browser(), &QWebEngineView::loadFinished);
        QList<MapPick> picks;
        connect(&window, &TfrmMapView::placePicked, this, [&picks](const MapPick &pick) { picks << pick; });

        window.showMapSearch();
        QVERIFY(window.isVisible());
        QCOMPARE(window.size(), QSize(TfrmMapView::WindowWidth, TfrmMapView::WindowHeight));
        waitLoaded(loaded);
        QCOMPARE(window.browser()->url().query(), QStringLiteral("gps=37.5801,126.9701"));
        // The page's own title names no place: only the caption follows it.
        QVERIFY(!window.windowTitle().isEmpty());
        QCOMPARE(window.windowTitle(), window.browser()->title());
        QVERIFY(picks.isEmpty());

        // This clicks the page's circle with class addr. bubbles lets listeners on its ancestors
        // see the click too. The pick carries the row's stored coordinates, not the
        // 37.5801/126.9701 the map was opened at.
        run(window.browser(), QStringLiteral("document.querySelector('circle.addr')"
                                             ".dispatchEvent(new MouseEvent('click', {bubbles: true}));"));
        QTRY_COMPARE(picks.size(), 1);
        QCOMPARE(picks.first().latitude, QStringLiteral("37.5800000"));
        QCOMPARE(picks.first().longitude, QStringLiteral("126.9700000"));
        QCOMPARE(picks.first().roadAddress, QStringLiteral("서울특별시 종로구 시험로 12"));
        QCOMPARE(picks.first().lotAddress, QStringLiteral("서울특별시 종로구 시험동 77-7"));
        QCOMPARE(window.windowTitle(), window.browser()->title());
        QVERIFY(window.isVisible()); // the map stays open for another pick

        // Every showing loads the page afresh.
        window.close();
        QVERIFY(!window.isVisible());
        // Without the clear, waitLoaded would read the first load's emission again and would not
        // wait for the new one.
        loaded.clear();
        window.showMapSearch();
        waitLoaded(loaded);
        QVERIFY(!window.windowTitle().contains(QLatin1Char('@')));
    }

    void theAddressFinderReportsAnAddressAndHides()
    {
        // The QPointer turns null once the window is deleted, which is how the end of the test
        // sees closeForGood take effect. The spy is connected after construction and still catches
        // the load, so the page load finishes only after the constructor returns.
        QPointer<TfrmDaumZipcode> window = new TfrmDaumZipcode(settings(), m_owner.get());
        QCOMPARE(window->windowTitle(), QStringLiteral("주소찾기"));
        QCOMPARE(window->size(), QSize(TfrmDaumZipcode::ClientWidth, TfrmDaumZipcode::ClientHeight));
        QSignalSpy loaded(window->browser(), &QWebEngineView::loadFinished);
        waitLoaded(loaded);
        QCOMPARE(window->browser()->url().path(), QStringLiteral("/pos/daumzipcode.php"));
        QList<AddressPick> picks;
        // This is connected after loading and before any title change, so only the titles set
        // below can produce picks.
        connect(window, &TfrmDaumZipcode::addressPicked, this, [&picks](const AddressPick &pick) { picks << pick; });
        window->show();

        // A title that is no address message leaves it open.
        run(window->browser(), QStringLiteral("document.title = '우편번호 검색 결과';"));
        QTRY_COMPARE(window->browser()->title(), QStringLiteral("우편번호 검색 결과"));
        QVERIFY(picks.isEmpty());
        QVERIFY(window->isVisible());

        // Worked case: the "addr" prefix is stripped and the rest is split at commas. The first
        // piece becomes the address and the second the detail ("101동"). The third piece, "뒷문",
        // appears in neither field.
        run(window->browser(), QStringLiteral("document.title = 'addr서울특별시 종로구 시험로 12,101동,뒷문';"));
        QTRY_COMPARE(picks.size(), 1);
        QCOMPARE(picks.first().address, QStringLiteral("서울특별시 종로구 시험로 12"));
        QCOMPARE(picks.first().detail, std::optional<QString>(QStringLiteral("101동")));
        QVERIFY(!window->isVisible());
        QCOMPARE(window->browser()->url().path(), QStringLiteral("/pos/daumzipcode.php")); // kept for the next use

        window->closeForGood();
        // QTRY is needed because the deletion may happen on a later pass of the event loop.
        QTRY_VERIFY(!window);
    }
};

int main(int argc, char **argv)
{
    // Qt WebEngine needs shared OpenGL contexts, and the attribute only works when it is set
    // before QApplication is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestMapWindows test;
    // qExec runs initTestCase, then the tests in declaration order, then cleanupTestCase.
    return QTest::qExec(&test, argc, argv);
}

#include "test_map_windows.moc"
