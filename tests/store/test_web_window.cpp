// The web page window that shows the management web server's pages.
#include "http_stub.h"

#include "orderdesk/ui/web_window.h"

#include <QMainWindow>
#include <QPointer>
#include <QScreen>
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
        // On its screen, with room above and below for the page window.
        owner->setGeometry(owner->screen()->availableGeometry().adjusted(0, 100, 0, -100));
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
        // Centred on its owner as far as the screen allows (centres agree to
        // the rounding of odd sizes): a window wider than the screen starts at
        // its left edge rather than beyond it.
        const QRect screen = owner->screen()->availableGeometry();
        const QPoint centre = owner->frameGeometry().center();
        QVERIFY(qAbs(window->geometry().center().y() - centre.y()) <= 1);
        if (window->width() > screen.width())
            QCOMPARE(window->x(), screen.left());
        else
            QVERIFY(qAbs(window->geometry().center().x() - centre.x()) <= 1);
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
