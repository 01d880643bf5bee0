// A clerk's round trip on screen (offscreen): a request typed into the quick
// entry and sent appears on the order board after its reload.
#include "tests/store/store_fixture.h"

#include "store/board/ui/order_board.h"
#include "tests/store/store_seams.h"
#include "core/requests.h"
#include "store/quick_entry/quick_entry_controller.h"
#include "store/quick_entry/ui/quick_entry_panel.h"

#include "core/session.h"
#include "core/settings.h"
#include "servers/db/korean_time.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace qx;
using namespace qx::store;

class TestBoardWithQuickEntry : public QObject {
    Q_OBJECT
private slots:
    void sentRequestAppearsOnTheBoard()
    {
        StoreFixture fixture;
        QX_START_STORE_FIXTURE(fixture);
        QVERIFY(fixture.logIn());
        fixture.clock.set(db::koreanNow()); // the board shows the database's day

        GT_USERIF.AgencyOperatingSHour = QStringLiteral("00");
        GT_USERIF.AgencyOperatingEHour = QStringLiteral("23");
        GT_USERIF.AgencyOperatingEHour2 = QStringLiteral("59");
        BoardController board(GT_USERIF, qx::programRequests());
        RecordingSoundPlayer player;
        ProgramSounds sounds(player, GT_USERSET);
        Tfrm_JON view(&board, sounds);
        orderdesk::NetworkHttpGetter http;
        ScriptedGate gate;
        QuickEntryController entry(GT_USERIF, GT_USERSET, qx::programStartupLists(), qx::programRequests(), http, gate);
        connect(&entry, &QuickEntryController::sendStarted, &board, &BoardController::pauseTimer);
        connect(&entry, &QuickEntryController::sendFinished, &board, &BoardController::proc_ManualSearch);
        auto *panel = new QuickEntryPanel(entry, DeploymentSettings::load(), &view);
        view.setSidePanel(panel);
        view.resize(1500, 800);
        view.show();
        board.proc_ManualSearch();
        QCOMPARE(view.grid()->model()->rowCount(), 0);

        entry.DeliveryRequest(QStringLiteral("01033334444|서울 강남구 역삼동 823|2층|37.5,127.03|0"));
        QTest::keyClicks(panel->findChild<QLineEdit *>(QStringLiteral("cxEdt_Memo")), QStringLiteral("ring twice"));
        QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("btnSend1")), Qt::LeftButton);
        QCOMPARE(fixture.boxes.shown.last().text, QStringLiteral("접수하였습니다"));

        const QAbstractItemModel *model = view.grid()->model();
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->index(0, BoardModel::C_State).data().toString(), QStringLiteral("접수"));
        QCOMPARE(model->index(0, BoardModel::C_Elapsed).data().toString(), QStringLiteral("1"));
        QCOMPARE(model->index(0, BoardModel::C_Destination).data().toString(), QStringLiteral("역삼동823 2층"));
        QCOMPARE(model->index(0, BoardModel::C_CustomerPhone).data().toString(), QStringLiteral("010-3333-4444"));
        QCOMPARE(model->index(0, BoardModel::C_Method).data().toString(), QStringLiteral("현금"));
        QCOMPARE(model->index(0, BoardModel::C_Memo).data().toString(), QStringLiteral("ring twice"));
        QCOMPARE(view.statusPanes().at(4)->text(), QStringLiteral("접수:1"));
    }
};

QTEST_MAIN(TestBoardWithQuickEntry)
#include "test_board_with_quick_entry.moc"
