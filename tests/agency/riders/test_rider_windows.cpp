// The riders' windows on the offscreen platform over the real middleware:
// the dispatch overview, the rider map with its page loads counted, and the
// main window's rider submenus, nearby riders and "업무" windows.
#include "agency_desk_window.h"
#include "widget_named.h"

#include "agency/agency_main.h"
#include "agency/board_model.h"
#include "agency/complaints/ui/complaint_window.h"
#include "agency/complaints/ui/store_entry_window.h"
#include "agency/riders/ui/rider_monitor_window.h"
#include "agency/riders/ui/rider_overview_window.h"
#include "agency/ui/board_view.h"
#include "agency/ui/main_window.h"
#include "core/program_starter.h"
#include "core/requests.h"
#include "core/session.h"
#include "core/sound_player.h"
#include "core/system_clock_setter.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QWebEngineView>

using namespace qx::agency;

namespace {
// Lists the compulsion rows written by assignments; f->probe gives each row as "order/rider/type",
// as the assignment checks below compare.
const QString kCompulsions =
    QStringLiteral("SELECT ORDERS_UID, RIDER_ID, COMPULSION_TYPE FROM ORDERS_COMPULSION WHERE UID > 0 ORDER BY UID");

// Records each start request instead of running a program; setting refuses makes every start
// report failure.
class RecordingStarter : public qx::ProgramStarter {
public:
    QStringList commands;
    bool refuses = false; // as for a program that is not there
    bool start(const QString &program, const QStringList &arguments, const QString &) override
    {
        // Only the program's file name is kept, so the recorded commands do not depend on where
        // the program lies.
        commands << QFileInfo(program).fileName() + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
        return !refuses;
    }
};

// runJavaScript answers asynchronously, so the event loop is spun for up to ten seconds until the
// callback has run; without an answer the "(no answer)" string is returned, so a comparison fails
// showing that text rather than an empty value.
QVariant evaluate(QWebEngineView *view, const QString &script)
{
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    const bool answered = QTest::qWaitFor([&] { return done; }, 10000);
    return answered ? result : QVariant(QStringLiteral("(no answer)"));
}
} // namespace

class TestRiderWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<AgencyFixture> f;

    // The optional gps is "lat,lng" and is split at the comma; without it no position columns are
    // written. Every rider added here is clocked in with WTYPE 1.
    void addRider(const QString &id, const QString &name, const QString &gps = {})
    {
        const QStringList latLng = gps.split(QLatin1Char(','));
        QVERIFY(f->exec(gps.isEmpty()
                            ? QStringLiteral("INSERT INTO C_DRIVER (D_ID, D_NAME, D_CATE) VALUES ('%1', '%2', 'ag01')").arg(id, name)
                            : QStringLiteral("INSERT INTO C_DRIVER (D_ID, D_NAME, D_CATE, GPS_X, GPS_Y) VALUES ('%1', '%2', "
                                             "'ag01', '%3', '%4')")
                                  .arg(id, name, latLng.value(0), latLng.value(1))));
        QVERIFY(f->exec(QStringLiteral("INSERT INTO GOTOWORK (D_ID, D_CATE, WTYPE) VALUES ('%1', 'ag01', '1')").arg(id)));
    }

private slots:
    void init()
    {
        f = std::make_unique<AgencyFixture>();
        // The compulsion query is registered as a probe before the fixture starts, so the tests
        // can read it with f->probe.
        f->probes = {kCompulsions};
        QX_START_AGENCY_FIXTURE(*f);
    }
    void cleanup() { f.reset(); }

    // Eight riders are added and the overview counts nine, so the fixture brings one on-duty rider
    // of its own.
    void overviewOfNineRidersHasRowsOfFourFourOne()
    {
        for (int i = 2; i <= 9; ++i)
            addRider(QStringLiteral("n%1").arg(i), QStringLiteral("기사%1").arg(i));
        f->addOrder(6, 5, QStringLiteral("RIDER_ID = 'n9'"));
        RiderOverview overview(f->session(), f->context.requests);
        TfrmRiderOperateState window(overview, f->now.date(), f->now.date());
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("기사배차현황"));
        QCOMPARE(window.width(), TfrmRiderOperateState::WindowWidth);
        QCOMPARE(window.riderCount(), 9);
        QSet<int> rows;
        for (const TframeRiderState *panel : window.findChildren<TframeRiderState *>())
            rows << panel->geometry().y();
        // The panels are 281 by 241 and laid out four to a row, 285 pixels apart across and 250
        // down: panel 3 sits at x 855 in the first row, and panel 8 begins the third row alone.
        QCOMPARE(rows, (QSet<int>{0, 250, 500}));
        QCOMPARE(widgetNamed<TframeRiderState>(window, "fmRiderState3")->geometry(), QRect(855, 0, 281, 241));
        QCOMPARE(widgetNamed<TframeRiderState>(window, "fmRiderState8")->geometry(), QRect(0, 500, 281, 241));
        TframeRiderState *first = widgetNamed<TframeRiderState>(window, "fmRiderState0");
        // n9, the only rider with an order, is in the first panel, and his single order shows as
        // 진행 with the first column hidden.
        QCOMPARE(first->RiderId, QStringLiteral("n9"));
        QCOMPARE(widgetNamed<QLabel>(first, QStringLiteral("lbRiderState"))->text(), QStringLiteral("출근"));
        const QTableWidget *orders = widgetNamed<QTableWidget>(first, QStringLiteral("ngOrderList"));
        QCOMPARE(orders->rowCount(), 1);
        QCOMPARE(orders->item(0, 1)->text(), QStringLiteral("진행"));
        QVERIFY(orders->isColumnHidden(0));
    }

    // The addresses show the places that tell orders apart, whole, with the
    // full address in the tool tip; the panel does not scroll sideways.
    void overviewShowsThePlacesWhole()
    {
        addRider(QStringLiteral("n2"), QStringLiteral("기사2"));
        // ARRIVE_CUSTOM_ADDR2 is blanked so that the arrival column shows only the address under
        // test.
        f->addOrder(6, 5, QStringLiteral("RIDER_ID = 'n2', START_CUSTOM_ADDR = '서울특별시 강남구 대치동 896-12', "
                                         "ARRIVE_CUSTOM_ADDR = '서울특별시 강남구 역삼동 823', ARRIVE_CUSTOM_ADDR2 = ''"));
        RiderOverview overview(f->session(), f->context.requests);
        TfrmRiderOperateState window(overview, f->now.date(), f->now.date());
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTableWidget *orders = widgetNamed<QTableWidget>(widgetNamed<TframeRiderState>(window, "fmRiderState0"),
                                                           QStringLiteral("ngOrderList"));
        QCOMPARE(orders->rowCount(), 1);
        const struct {
            int column;
            QString shown, whole;
        } places[] = {{3, QStringLiteral("대치동 896-12"), QStringLiteral("서울특별시 강남구 대치동 896-12")},
                      {4, QStringLiteral("역삼동 823"), QStringLiteral("서울특별시 강남구 역삼동 823")}};
        for (const auto &place : places) {
            QTableWidgetItem *item = orders->item(0, place.column);
            QCOMPARE(item->text(), place.shown);
            QCOMPARE(item->toolTip(), place.whole);
            // The width the text needs: its advance plus, on each side, the style's focus frame
            // margin and one more pixel.
            const int needed = orders->fontMetrics().horizontalAdvance(place.shown)
                + 2 * (orders->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, orders) + 1);
            QVERIFY2(orders->columnWidth(place.column) >= needed,
                     qPrintable(QStringLiteral("%1: %2 < %3").arg(place.shown).arg(orders->columnWidth(place.column)).arg(needed)));
        }
        QVERIFY(!orders->horizontalScrollBar()->isVisible());
        // Every column ends inside the panel.
        const QHeaderView *header = orders->horizontalHeader();
        // Column 4 is the last one checked, and its right edge must lie inside the viewport.
        QVERIFY2(header->sectionViewportPosition(4) + header->sectionSize(4) <= orders->viewport()->width(),
                 qPrintable(QStringLiteral("%1 + %2 > %3").arg(header->sectionViewportPosition(4)).arg(header->sectionSize(4))
                                .arg(orders->viewport()->width())));
    }

    void mapLoadsItsPageOnlyWhenARiderMoved()
    {
        addRider(QStringLiteral("m1"), QStringLiteral("김민수"), QStringLiteral("37.501,127.031"));
        addRider(QStringLiteral("m2"), QStringLiteral("이영희"), QStringLiteral("37.503,127.036"));
        // The monitor is created on the heap and parented to the window after the window has been
        // built on it, so the window deletes it.
        auto *monitor = new RiderMonitor(f->session(), f->context.requests);
        TfrmRiderMonitoring2 window(*monitor);
        monitor->setParent(&window);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        QWebEngineView *browser = widgetNamed<QWebEngineView>(window, QStringLiteral("browser"));
        QLabel *countdown = widgetNamed<QLabel>(window, QStringLiteral("pnlCountdown"));
        QTableWidget *riders = widgetNamed<QTableWidget>(window, QStringLiteral("ngRiderList"));
        QPushButton *search = widgetNamed<QPushButton>(window, QStringLiteral("btnSearch"));
        QSignalSpy loads(browser, &QWebEngineView::loadFinished);
        window.resize(1000, 700);
        window.show();
        monitor->stop(); // the countdown waits while the page loads on a busy machine
        // Page loads take long on the offscreen platform, hence the twenty-second wait; the
        // countdown still reads its starting 10초 because it was stopped.
        QTRY_COMPARE_WITH_TIMEOUT(loads.size(), 1, 20000);
        QVERIFY(loads[0][0].toBool());
        QCOMPARE(countdown->text(), QStringLiteral("10초"));
        // The rider list is hidden but still filled with both riders.
        QVERIFY(riders->isHidden());
        QCOMPARE(riders->rowCount(), 2);
        // The page reads the feed and draws a numbered marker and a link for each rider.
        QCOMPARE(evaluate(browser, QStringLiteral("json.feed.entry.length")).toInt(), 2);
        QCOMPARE(evaluate(browser, QStringLiteral("document.querySelectorAll('.marker').length")).toInt(), 2);
        QCOMPARE(evaluate(browser, QStringLiteral("document.querySelectorAll('#side a')[1].textContent")).toString(),
                 QStringLiteral("2) 이영희"));
        // Opening the second info window after the first leaves only the second's text: the ×
        // close mark, the title and its description, whose TEL is empty because these riders have
        // no phone.
        evaluate(browser, QStringLiteral("showInfo(0); showInfo(1); 0"));
        QCOMPARE(evaluate(browser, QStringLiteral("document.getElementById('info').textContent")).toString(),
                 QStringLiteral("×이영희이영희 TEL : "));

        // Unchanged positions: the page and its open window stay.
        search->click();
        QCOMPARE(monitor->pagesBuilt(), 1);
        QTest::qWait(300);
        QCOMPARE(loads.size(), 1);

        // Moving m1 changes the feed, so the next search builds and loads a second page.
        QVERIFY(f->exec(QStringLiteral("UPDATE C_DRIVER SET GPS_X = '37.507' WHERE D_ID = 'm1'")));
        search->click();
        QTRY_COMPARE_WITH_TIMEOUT(loads.size(), 2, 20000);
        QCOMPARE(monitor->pagesBuilt(), 2);

        // The period button restarts the countdown at 50초, and closing the window stops the timer.
        widgetNamed<QPushButton>(window, "btnPeriod5")->click();
        QCOMPARE(countdown->text(), QStringLiteral("50초"));
        QVERIFY(monitor->timer().isActive());
        window.close();
        QVERIFY(!monitor->timer().isActive());
    }

    void mainWindowAssignsFromTheSubmenuAndTheNearbyBar()
    {
        addRider(QStringLiteral("m1"), QStringLiteral("김민수"), QStringLiteral("37.501,127.031"));
        // Both orders start at 37.500,127.030, a short distance from m1's 37.501,127.031, so m1's
        // nearby button shows a distance beginning with "0.".
        const int order = f->addOrder(4, 2, QStringLiteral("START_CUSTOM_POSITION = '37.500,127.030'"));
        const int second = f->addOrder(4, 1, QStringLiteral("START_CUSTOM_POSITION = '37.500,127.030'"));
        AgencyDeskWindow desk(*f);
        desk.window.resize(1600, 900);
        QVERIFY(desk.showLoaded());
        Tfrm_Main &window = desk.window;

        BoardView *board = widgetNamed<BoardView>(window, QStringLiteral("sg_counsel"));
        QVERIFY(board->selectUid(QString::number(order)));
        QMenu *popup = window.preparePopup();
        // The popup's first action holds the rider submenu; here it offers 김민수 alone, and choosing
        // him writes one compulsion row of type 1 for the selected order.
        QMenu *assign = popup->actions().first()->menu();
        QCOMPARE(assign->actions().size(), 1);
        QCOMPARE(assign->actions()[0]->text(), QStringLiteral("김민수"));
        assign->actions()[0]->trigger();
        QCOMPARE(f->probe(kCompulsions), QStringList{QStringLiteral("%1/m1/1").arg(order)});

        // The nearest on-duty rider, one click away.
        QVERIFY(board->selectUid(QString::number(second)));
        // Selecting the second order shows the nearby bar with m1 as its only button; clicking it
        // writes a second compulsion row, for that order.
        QVERIFY(widgetNamed<QWidget>(window, QStringLiteral("pnlNearby"))->isVisibleTo(&window));
        QPushButton *nearest = widgetNamed<QPushButton>(window, "btnNearby0");
        QVERIFY(nearest->text().startsWith(QStringLiteral("김민수  0.")));
        QVERIFY(widgetNamed<QPushButton>(window, "btnNearby1")->isHidden());
        nearest->click();
        QCOMPARE(f->probe(kCompulsions).size(), 2);
        QCOMPARE(f->probe(kCompulsions).last(), QStringLiteral("%1/m1/1").arg(second));
        window.close();
    }

    void boardSortsByAHeaderClickAndKeepsTheRow()
    {
        // The orders get uids 8, 9 and 10; by default the newest, 10, is first and 8 is at row 2.
        f->nextUid = 8; // 10 sorts above 9 by number, below it by text
        const int early = f->addOrder(4, 9, QStringLiteral("DELIVERY_FEE = 5000"));
        f->addOrder(4, 5, QStringLiteral("DELIVERY_FEE = 1000"));
        const int late = f->addOrder(4, 1, QStringLiteral("DELIVERY_FEE = 3000"));
        AgencyDeskWindow desk(*f);
        QVERIFY(desk.showLoaded());
        AgencyMain &main = desk.main;
        Tfrm_Main &window = desk.window;
        BoardView *board = widgetNamed<BoardView>(window, QStringLiteral("sg_counsel"));
        QAbstractItemModel *model = board->model();
        QCOMPARE(model->index(0, C_Uid).data(BoardModel::UidRole).toString(), QString::number(late));
        QCOMPARE(model->index(2, C_Uid).data(BoardModel::UidRole).toString(), QString::number(early));
        QVERIFY(board->selectUid(QString::number(early)));
        // Ascending by fee gives 1000 (uid 9), 3000 (uid 10), 5000 (uid 8), so the selected order
        // 8 stays at row 2 and the selection follows it.
        board->sortByColumn(C_Fee, Qt::AscendingOrder);
        QCOMPARE(model->index(2, C_Fee).data(BoardModel::UidRole).toString(), QString::number(early));
        QCOMPARE(board->currentIndex().row(), 2);
        QCOMPARE(main.board().selection().uid, QString::number(early));
        // A reload with a new order keeps the sort and the selected order.
        f->addOrder(4, 0, QStringLiteral("DELIVERY_FEE = 2000"));
        main.tmr_SearchTimer();
        QCOMPARE(model->rowCount(), 4);
        QCOMPARE(model->index(3, C_Fee).data(BoardModel::UidRole).toString(), QString::number(early));
        QCOMPARE(board->currentIndex().row(), 3);

        // Leaving the grid drops the focused row; a message box does not.
        board->setFocus();
        // ActiveWindowFocusReason stands for focus taken by another window such as a message box
        // and keeps the selection; TabFocusReason stands for the user leaving and clears both the
        // current index and the board's selection.
        QFocusEvent byBox(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(board, &byBox);
        QCOMPARE(main.board().selection().uid, QString::number(early));
        QFocusEvent byUser(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(board, &byUser);
        QVERIFY(!board->currentIndex().isValid());
        QVERIFY(main.board().selection().uid.isEmpty());
        window.close();
    }

    void workButtonsOpenTheirWindows()
    {
        // The store's PASSWD is set to tok1 so the launch arguments can be checked for it.
        QVERIFY(f->exec(QStringLiteral("UPDATE C_COMPANY SET PASSWD = 'tok1', COMTEL = '0212345678' WHERE COMID = 'st01'")));
        AgencyDeskWindow desk(*f);
        AgencyMain &main = desk.main;
        Tfrm_Main &window = desk.window;
        RecordingStarter starter;
        window.setProgramStarter(&starter);
        window.show();
        // Initialization is run directly and its timer stopped so that it does not fire while the
        // windows are tested.
        main.Proc_Initialization();
        main.initializationTimer().stop();

        widgetNamed<QPushButton>(window, "btnStoreEntry")->click();
        TfrmSubAgent *storeEntry = widgetNamed<TfrmSubAgent>(window, "frmSubAgent");
        QTableWidget *stores = widgetNamed<QTableWidget>(storeEntry, QStringLiteral("cxGrdAddr"));
        // Two stores are listed; enterOnBehalf without a current row starts nothing.
        QCOMPARE(stores->rowCount(), 2);
        storeEntry->enterOnBehalf(); // no focused row: nothing
        QVERIFY(starter.commands.isEmpty());
        const QList<QTableWidgetItem *> found = stores->findItems(QStringLiteral("st01"), Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        stores->setCurrentCell(found[0]->row(), 0);
        const qsizetype boxesBefore = f->boxes.shown.size();
        QAction *onBehalf = widgetNamed<QMenu>(storeEntry, QStringLiteral("pmStore"))->actions()[0];
        // Two triggers start the store program twice; its last argument is the store id, a comma
        // and a token that differs between the two starts and never contains the stored password,
        // and neither start shows a message box.
        onBehalf->trigger();
        onBehalf->trigger();
        QCOMPARE(starter.commands.size(), 2);
        // The store starts with a launch token of each entry's own; the stored
        // password never reaches the agency.
        const QString login = starter.commands[0].section(QLatin1Char(' '), -1);
        QVERIFY2(login.startsWith(QStringLiteral("st01,")) && login.size() > 5, qPrintable(login));
        QVERIFY2(!login.contains(QStringLiteral("tok1")), qPrintable(login));
        const QString again = starter.commands[1].section(QLatin1Char(' '), -1);
        QVERIFY2(again.startsWith(QStringLiteral("st01,")) && again != login, qPrintable(again));
        QCOMPARE(f->boxes.shown.size(), boxesBefore);
        // A store program that does not start is said on screen.
        starter.refuses = true;
        // A refused start shows exactly one box whose text begins with the failure line and names
        // QX_Shop.
        onBehalf->trigger();
        QCOMPARE(f->boxes.shown.size(), boxesBefore + 1);
        QVERIFY2(f->boxes.shown.last().text.startsWith(QStringLiteral("상점 프로그램을 실행할 수 없습니다.\n")),
                 qPrintable(f->boxes.shown.last().text));
        QVERIFY(f->boxes.shown.last().text.contains(QStringLiteral("QX_Shop")));
        // The store's phone in the third column is formatted as 02-1234-5678.
        QCOMPARE(stores->item(found[0]->row(), 2)->text(), QStringLiteral("02-1234-5678"));

        widgetNamed<QPushButton>(window, "btnComplaints")->click();
        TfrmRiderComplaint *complaints = widgetNamed<TfrmRiderComplaint>(window, "frmRiderComplaint");
        QCOMPARE(complaints->windowTitle(), QStringLiteral("기사 민원 관리"));
        // Deleting with no complaint selected only shows the prompt to pick one.
        complaints->deleteComplaint();
        QCOMPARE(f->boxes.shown.last().text, QStringLiteral("삭제할 목록을 선택하십시오."));

        widgetNamed<QPushButton>(window, "btnOverview")->click();
        // The overview opened from the main window counts only the fixture's own rider.
        QCOMPARE(widgetNamed<TfrmRiderOperateState>(window, "frmRiderOperateState")->riderCount(), 1);
        window.close();
        // The child windows are waited for rather than checked at once after the main window
        // closes.
        QTRY_VERIFY(!window.findChild<TfrmSubAgent *>() && !window.findChild<TfrmRiderComplaint *>()
                    && !window.findChild<TfrmRiderOperateState *>());
    }
};

// Widgets and the web view need a full widget application.
QTEST_MAIN(TestRiderWindows)
#include "test_rider_windows.moc"
