// The agency main window on the offscreen platform over the real middleware.
#include "agency_desk_window.h"
#include "widget_named.h"

#include "agency/agency_main.h"
#include "agency/ui/board_view.h"
#include "agency/ui/main_window.h"
#include "agency/ui/password_panel.h"
#include "core/requests.h"
#include "core/session.h"
#include "core/sound_player.h"
#include "core/system_clock_setter.h"
#include "orderdesk/ui/web_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QWebEngineView>

using namespace qx::agency;

// The window is driven by widget object names and real key clicks. The fixture's middleware
// answers the loads behind it.
class TestAgencyMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<AgencyFixture> f;

    QAction *menuAction(QMainWindow &window, const QString &caption)
    {
        // findChild matches on object name, so menu actions are looked up by an object name equal
        // to their caption.
        return window.menuBar()->findChild<QAction *>(caption);
    }
    static QCheckBox *filterItem(Tfrm_Main &window, int item)
    {
        // The filter check boxes are named gcSearchTerm followed by the filter item's index.
        return widgetNamed<QCheckBox>(window, "gcSearchTerm" + QString::number(item));
    }
    // The pages opened from the menu, in opening order.
    static QList<qx::TfrmWeb *> pages(Tfrm_Main &window) { return window.findChildren<qx::TfrmWeb *>(); }

private slots:
    void init()
    {
        f = std::make_unique<AgencyFixture>();
        QX_START_AGENCY_FIXTURE(*f);
    }
    void cleanup() { f.reset(); }

    // The longest state name, that of a shopping-mall quick order, shows
    // whole in the state column.
    void stateColumnShowsTheLongestStateWhole()
    {
        // A state-2 order with an empty STORE_ID is the shopping mall's quick order, whose state
        // name is the longest.
        f->addOrder(2, 1, "STORE_ID = ''");
        AgencyDeskWindow desk(*f);
        desk.window.resize(1600, 900);
        QVERIFY(desk.showLoaded());
        Tfrm_Main &window = desk.window;
        BoardView *board = widgetNamed<BoardView>(window, QStringLiteral("sg_counsel"));
        QAbstractItemModel *model = board->model();
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->data(model->index(0, C_State)).toString(), QStringLiteral("쇼핑몰접수(퀵)"));
        // A style option built from the view lets the delegate report the width the state text
        // needs. The column must be at least that wide.
        QStyleOptionViewItem option;
        option.initFrom(board);
        option.widget = board;
        const int needed = board->itemDelegate()->sizeHint(option, model->index(0, C_State)).width();
        QVERIFY2(board->columnWidth(C_State) >= needed,
                 qPrintable(QStringLiteral("%1 < %2").arg(board->columnWidth(C_State)).arg(needed)));
    }

    void deskShowsTheBoardAndOpensPages()
    {
        const int assigned = f->addOrder(5, 3, "RIDER_ID = 'r1'");
        f->addOrder(4, 2);
        f->addOrder(1, 1, "STORE_ID = ''");
        AgencyDeskWindow desk(*f);
        desk.window.resize(1600, 900);
        QVERIFY(desk.showLoaded());
        AgencyMain &main = desk.main;
        Tfrm_Main &window = desk.window;

        QCOMPARE(window.windowTitle(), "QX ADM");
        QCOMPARE(widgetNamed<QLabel>(window, QStringLiteral("sp_Agency"))->text(), "대리점명 : 강남대리점");
        QCOMPARE(widgetNamed<QLabel>(window, "sp_Counters0")->text(), "전체:3");
        QCOMPARE(widgetNamed<QLabel>(window, "sp_Counters3")->text(), "접수:1");
        QCOMPARE(widgetNamed<QLabel>(window, "sp_Counters4")->text(), "배차:1");
        QCOMPARE(widgetNamed<QLabel>(window, QStringLiteral("lbPay"))->text(), "1,234,500");
        // At start-up the finished item is off, the accepted item is on, and the all button is not
        // pressed.
        QVERIFY(!filterItem(window, I_Finished)->isChecked());
        QVERIFY(filterItem(window, I_Accepted)->isChecked());
        QVERIFY(!widgetNamed<QPushButton>(window, QStringLiteral("btnAllCheck"))->isChecked());
        for (const char *work : {"btnStoreEntry", "btnComplaints", "btnRiderMap", "btnOverview"})
            QVERIFY(widgetNamed<QPushButton>(window, work)->isEnabled());

        BoardView *board = widgetNamed<BoardView>(window, QStringLiteral("sg_counsel"));
        QAbstractItemModel *model = board->model();
        QCOMPARE(model->rowCount(), 3);
        // Rows run newest first, so the order dated 3 minutes back is row 2. Its assigned state is
        // green, and the accepted order above it is white.
        QCOMPARE(model->data(model->index(2, C_State)).toString(), "배차");
        QCOMPARE(model->data(model->index(2, C_State), Qt::BackgroundRole).value<QColor>(), QColor(Qt::green));
        QCOMPARE(model->data(model->index(1, C_State), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
        QVERIFY(board->isColumnHidden(C_ElapsedMinutes));
        QCOMPARE(board->columnWidth(C_Start), 160);

        // A row click: the store line and the popup items follow the row.
        QVERIFY(board->selectUid(QString::number(assigned)));
        QCOMPARE(widgetNamed<QLabel>(window, QStringLiteral("lbStoreInfo"))->text().left(6), "[김밥천국]");
        // The popup is built for the current row, and only its enabled, non-separator actions are
        // collected.
        QMenu *popup = window.preparePopup();
        QStringList enabled;
        for (QAction *action : popup->actions())
            if (!action->isSeparator() && action->isEnabled())
                enabled << action->text();
        QCOMPARE(enabled, (QStringList{"기사변경", "배정취소", "완료처리", "취소처리"}));

        // A reload of the same orders keeps the selected one.
        QVERIFY(f->exec(QStringLiteral("UPDATE ORDERS SET ORDER_STATE = 6 WHERE UID = %1").arg(assigned)));
        main.tmr_SearchTimer();
        // A state change keeps the selection on row 2. The new order then goes to the top, pushing
        // the same uid to row 3.
        QCOMPARE(board->currentIndex().row(), 2);
        f->addOrder(4, 0);
        main.tmr_SearchTimer();
        QCOMPARE(board->currentIndex().row(), 3);
        QCOMPARE(main.board().selection().uid, QString::number(assigned));

        // "상세검색" grows the toolbar.
        QCOMPARE(widgetNamed<QWidget>(window, QStringLiteral("pnlToolbar"))->height(), Tfrm_Main::ToolbarHeight);
        widgetNamed<QCheckBox>(window, QStringLiteral("chkDetail"))->setChecked(true);
        // Ticking chkDetail raises the toolbar's maximum height to the detailed value.
        QCOMPARE(widgetNamed<QWidget>(window, QStringLiteral("pnlToolbar"))->maximumHeight(), Tfrm_Main::DetailedToolbarHeight);

        // An open page from the menu, and a locked one behind the password.
        menuAction(window, "대리점 정산")->trigger();
        // An unlocked entry opens its page at once.
        QCOMPARE(pages(window).size(), 1);
        QCOMPARE(pages(window).first()->windowTitle(), "대리점정산");
        // A locked entry shows the password panel and opens nothing until the right password is
        // entered.
        menuAction(window, "기사관리")->trigger();
        QVERIFY(widgetNamed<PasswordPanel>(window, QStringLiteral("pnlPassword"))->isVisible());
        QCOMPARE(pages(window).size(), 1);
        widgetNamed<QLineEdit>(window, QStringLiteral("cxTextEdit1"))->setText("wrong");
        QTest::keyClick(widgetNamed<QLineEdit>(window, QStringLiteral("cxTextEdit1")), Qt::Key_Return);
        // A wrong password shows a message and keeps the panel up, with no new page.
        QCOMPARE(f->boxes.shown.last().text, "비밀번호가 다릅니다.");
        QVERIFY(widgetNamed<PasswordPanel>(window, QStringLiteral("pnlPassword"))->isVisible());
        QCOMPARE(pages(window).size(), 1);
        widgetNamed<QLineEdit>(window, QStringLiteral("cxTextEdit1"))->setText("pw01");
        QTest::keyClick(widgetNamed<QLineEdit>(window, QStringLiteral("cxTextEdit1")), Qt::Key_Return);
        QVERIFY(!widgetNamed<PasswordPanel>(window, QStringLiteral("pnlPassword"))->isVisible());
        QCOMPARE(pages(window).size(), 2);
        QCOMPARE(pages(window).last()->windowTitle(), "기사관리");
        // The page's URL carries the agency's login ID as adm_id.
        QVERIFY(pages(window).last()->browser()->url().toString().contains("/c_driver_list.php?adm_id=ag01"));

        window.close();
        // Closing the window stops the board's search timer.
        QVERIFY(!main.board().searchTimer().isActive());
    }
};

// Widgets need a full QApplication, unlike the two GUI-less tests.
QTEST_MAIN(TestAgencyMainWindow)
#include "test_agency_main_window.moc"
