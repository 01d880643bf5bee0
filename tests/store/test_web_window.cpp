// The web page window that shows the management web server's pages.
#include "http_stub.h"

#include "orderdesk/ui/web_window.h"

#include <QMainWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QWebEngineView>
#include <QtTest>

class TestWebWindow : public QObject {
    Q_OBJECT

    HttpStub web;
    std::unique_ptr<QMainWindow> owner;

private slots:
    void init()
    {
        web.body = "<html><head><title>notice page</title></head><body>공지</body></html>";
        owner = std::make_unique<QMainWindow>();
        owner->setGeometry(100, 80, 1400, 900);
        owner->show();
    }
    void cleanup() { owner.reset(); }

    void opensThePageCentredOnItsOwner()
    {
        const QUrl url(web.base() + QStringLiteral("/notice_list2.php?adm_id=a1&store_id=s1"));
        qx::TfrmWeb *window = qx::openWebWindow(owner.get(), QStringLiteral("공지사항"), url);
        QSignalSpy loaded(window->browser(), &QWebEngineView::loadFinished);
        QVERIFY(loaded.wait(30000));
        QVERIFY(loaded.first().first().toBool());

        QCOMPARE(window->windowTitle(), QStringLiteral("공지사항"));
        QVERIFY(window->isVisible());
        QVERIFY(window->isWindow());
        QCOMPARE(window->size(), QSize(qx::TfrmWeb::ClientWidth, qx::TfrmWeb::ClientHeight));
        // Centres agree to the rounding of odd sizes.
        QVERIFY((window->geometry().center() - owner->frameGeometry().center()).manhattanLength() <= 2);
        QCOMPARE(window->browser()->title(), QStringLiteral("notice page"));
        QCOMPARE(web.requests.last().path, QByteArray("/notice_list2.php?adm_id=a1&store_id=s1"));
    }

    void closingHidesAndEveryOpeningMakesAnother()
    {
        const QUrl url(web.base() + QStringLiteral("/asp/"));
        QPointer<qx::TfrmWeb> first = qx::openWebWindow(owner.get(), QStringLiteral("판매관리ASP"), url);
        first->close();
        QVERIFY(first);
        QVERIFY(!first->isVisible());
        qx::TfrmWeb *second = qx::openWebWindow(owner.get(), QStringLiteral("판매관리ASP"), url);
        QVERIFY(second != first);
        QCOMPARE(owner->findChildren<qx::TfrmWeb *>().size(), 2);
        // Released with their owner.
        owner.reset();
        QVERIFY(!first);
    }
};

QTEST_MAIN(TestWebWindow)
#include "test_web_window.moc"
