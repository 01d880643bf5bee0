// The updater window: its fixed look, and what it shows for a whole run.
#include "updater_rig.h"

#include "updater/ui/eupdater.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace qx::updater;

// Checks the updater window's fixed look and, through UpdaterRig, that a run shows the window and
// hides it once the agency program has been started.
class TestEupdater : public QObject {
    Q_OBJECT
private slots:
    void windowIsABorderlessPanelWithHiddenWaitLine()
    {
        TfrmUpdater form;
        QCOMPARE(form.size(), QSize(341, 90));
        QVERIFY(form.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(form.windowTitle(), QStringLiteral("Runvane Update..."));
        QVERIFY(!form.isVisible());
        const QList<QLabel *> labels = form.findChildren<QLabel *>();
        const bool captionShown = std::any_of(labels.begin(), labels.end(), [](const QLabel *label) {
            return label->text() == QStringLiteral("업데이트를 진행합니다.");
        });
        QVERIFY(captionShown);
        auto *lblMsg = form.findChild<QLabel *>(QStringLiteral("lblMsg"));
        QVERIFY(lblMsg);
        QCOMPARE(lblMsg->text(), QStringLiteral("Wait..."));
        // isVisibleTo looks at lblMsg's own hidden state, because the form itself is never shown
        // in this test.
        QVERIFY(!lblMsg->isVisibleTo(&form));
    }

    void progressBarStaysWithinThreeHundredPixels_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("shown");
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("middle") << 123 << 123;
        QTest::newRow("full") << 300 << 300;
        // Requested widths from 0 to 300 pass through unchanged, and anything above 300 is clamped
        // to 300.
        QTest::newRow("beyond") << 450 << 300;
    }
    void progressBarStaysWithinThreeHundredPixels()
    {
        QFETCH(int, asked);
        QFETCH(int, shown);
        TfrmUpdater form;
        form.setProgressWidth(asked);
        QCOMPARE(form.findChild<QWidget *>(QStringLiteral("imgSBar"))->width(), shown);
    }

    void windowShowsTheRunAndClosesAfterStartingTheAgencyProgram()
    {
        UpdaterRig rig;
        TfrmUpdater form;
        // The manifest lists no files.
        rig.server.serve(ManifestName, manifestXml({}));
        UpdaterController &controller = rig.controller(form, rig.freeLock);

        controller.runUpdate();

        QVERIFY(form.isVisible());
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("lblStatus"))->text(), QStringLiteral("QX ADM Update..."));
        QVERIFY(form.findChild<QLabel *>(QStringLiteral("lblMsg"))->isVisible());
        // The wait cursor is no longer set by the time runUpdate returns.
        QVERIFY(!QApplication::overrideCursor());
        // Firing the timer by hand starts the agency program exactly once through the rig's
        // starter and then hides the window.
        controller.tmExecuteTimer();
        QCOMPARE(rig.starter.started.size(), 1);
        QVERIFY(!form.isVisible());
    }
};

QTEST_MAIN(TestEupdater)
#include "test_eupdater.moc"
