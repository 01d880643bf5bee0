// A clerk's round trip on screen (offscreen): a request typed into the quick
// entry and sent appears on the order board after its reload.
#include "tests/store/quick_entry/desk_outbox.h"
#include "tests/store/store_fixture.h"

#include "store/board/ui/order_board.h"
#include "tests/store/store_seams.h"
#include "core/requests.h"
#include "core/statements/store_statements.h"
#include "store/quick_entry/quick_entry_controller.h"
#include "core/ui/notice_boxes.h"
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

namespace {

// The board with its quick entry panel, as the main window puts them together.
struct Desk {
    // Members are built in declaration order, not in the order listed here, and the declarations
    // keep each one after those it takes, such as board after confirmer and entry after outbox.
    // The panel gets the view as parent, so the view owns and deletes it.
    explicit Desk(ProgramContext &context)
        : board(context.session.user, context.requests, confirmer)
        , sounds(player, context.userSet)
        , view(&board, sounds, context.settings)
        , outbox(gate, context)
        , entry(context.session, context.userSet, context.settings, context.lists, context.requests, http, gate,
                outbox.sender, confirmer)
        , panel(new QuickEntryPanel(entry, DeploymentSettings::load(context.settings), &view))
    {
        QObject::connect(&entry, &QuickEntryController::notice, &presentNotice);
        // The board's timer is paused while a send is in flight, and a manual search after the
        // send brings the new order onto the board without waiting for a tick.
        QObject::connect(&entry, &QuickEntryController::sendStarted, &board, &BoardController::pauseTimer);
        QObject::connect(&entry, &QuickEntryController::sendFinished, &board, &BoardController::proc_ManualSearch);
        view.setSidePanel(panel);
        view.resize(1500, 800);
        view.show();
    }
    // Looked up by object name, so the result is null if the panel's editor is named differently.
    QLineEdit *memo() const { return panel->findChild<QLineEdit *>(QStringLiteral("cxEdt_Memo")); }
    void typeRequest()
    {
        // Phone, address, detail address, coordinates and a last field are separated by '|'. The
        // sent test expects the phone and address back on the board in display form.
        entry.DeliveryRequest(QStringLiteral("01033334444|서울 강남구 역삼동 823|2층|37.5,127.03|0"));
        QTest::keyClicks(memo(), QStringLiteral("ring twice"));
    }
    void send() { QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("btnSend1")), Qt::LeftButton); }

    BoxConfirmer confirmer;
    BoardController board;
    RecordingSoundPlayer player;
    ProgramSounds sounds;
    Tfrm_JON view;
    orderdesk::NetworkHttpGetter http;
    ScriptedGate gate;
    DeskOutbox outbox;
    QuickEntryController entry;
    QuickEntryPanel *panel;
};

// Opening from 00 to 23:59 keeps the order inside the operating day whatever time the test runs,
// since the clock follows the real time in Korea.
void openAllDay(TUSER_INFO &user)
{
    user.AgencyOperatingSHour = QStringLiteral("00");
    user.AgencyOperatingEHour = QStringLiteral("23");
    user.AgencyOperatingEHour2 = QStringLiteral("59");
}

} // namespace

class TestBoardWithQuickEntry : public QObject {
    Q_OBJECT
private slots:
    // An order sent moments ago is expected to show elapsed "1", the begun minute. The fifth
    // status pane carries the count of accepted orders.
    void sentRequestAppearsOnTheBoard()
    {
        StoreFixture fixture;
        QX_START_STORE_FIXTURE(fixture);
        QVERIFY(fixture.logIn());
        fixture.clock.set(db::koreanNow()); // the board shows the database's day
        openAllDay(fixture.context.session.user);
        Desk desk(fixture.context);
        desk.board.proc_ManualSearch();
        QCOMPARE(desk.view.grid()->model()->rowCount(), 0);

        desk.typeRequest();
        desk.send();
        QCOMPARE(fixture.boxes.shown.last().text, QStringLiteral("접수하였습니다"));

        const QAbstractItemModel *model = desk.view.grid()->model();
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->index(0, BoardModel::C_State).data().toString(), QStringLiteral("접수"));
        QCOMPARE(model->index(0, BoardModel::C_Elapsed).data().toString(), QStringLiteral("1"));
        QCOMPARE(model->index(0, BoardModel::C_Destination).data().toString(), QStringLiteral("역삼동823 2층"));
        QCOMPARE(model->index(0, BoardModel::C_CustomerPhone).data().toString(), QStringLiteral("010-3333-4444"));
        QCOMPARE(model->index(0, BoardModel::C_Method).data().toString(), QStringLiteral("현금"));
        QCOMPARE(model->index(0, BoardModel::C_Memo).data().toString(), QStringLiteral("ring twice"));
        QCOMPARE(desk.view.statusPanes().at(4)->text(), QStringLiteral("접수:1"));
    }

    // The middleware is restarted with another key while a request is being
    // typed: the board loads again at its next tick and the request goes, as
    // typed, with no box and nobody asked to log in.
    void typedRequestGoesThroughARestartWithAnotherKey()
    {
        StoreFixture fixture;
        fixture.protect = true;
        QX_START_STORE_FIXTURE(fixture);
        QVERIFY(fixture.logIn());
        int asked = 0;
        // The renewal counts any request to log in again and declines it, so asked stays 0 only if
        // the new key is taken up without one.
        fixture.context.requests.setRenewal({&statements::StoreLogin, [&] { return ++asked, false; }});
        fixture.clock.set(db::koreanNow());
        openAllDay(fixture.context.session.user);
        Desk desk(fixture.context);
        desk.board.proc_ManualSearch();
        desk.typeRequest();

        QVERIFY(fixture.live->restartWithKey(QStringLiteral("the key after the restart")));
        // This order is inserted after the restart so the next tick has a change to load under the
        // new key.
        QVERIFY(fixture.live->insert(QStringLiteral("ORDERS"), {{"STORE_ID", StoreFixture::Store}, {"ORDER_STATE", 4},
                                                               {"WDATE", db::sqlDateTime(db::koreanNow())}}));
        desk.board.tick();
        QCOMPARE(desk.view.grid()->model()->rowCount(), 1);
        QCOMPARE(desk.memo()->text(), QStringLiteral("ring twice"));
        desk.send();
        // The hook captures asked by reference and is cleared before asked goes out of scope.
        fixture.context.requests.setRenewal({});
        QCOMPARE(asked, 0);
        QCOMPARE(fixture.boxes.shown.size(), 1);
        QCOMPARE(fixture.boxes.shown.last().text, QStringLiteral("접수하였습니다"));
        QCOMPARE(desk.view.grid()->model()->rowCount(), 2);
    }
};

QTEST_MAIN(TestBoardWithQuickEntry)
#include "test_board_with_quick_entry.moc"
