/*
 * Runs the order board window against a live middleware started once for the whole run, then
 * checks what its grid shows, how it saves and restores column layout, how a clicked row survives
 * reloads, the settlement cell, the filter boxes, the mute flag and operating hours, the colour
 * panel and workbook export. initTestCase fixes the clock, sends message boxes to a recording
 * presenter, connects the program context and seeds one store with one order, which the row checks
 * rely on. Each test builds its own controller and view. The two tests that insert orders delete
 * them before returning, so later tests still find that single order.
 */
#include "core/clock.h"
#include "core/message_box.h"
#include "core/program_context.h"
#include "live_middleware.h"
#include "tests/store/store_seams.h"
#include "recording_presenter.h"
#include "store/board/ui/colour_panel.h"
#include "store/board/ui/order_board.h"
#include "core/ui/notice_boxes.h"
#include "run_log.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace qx;
using namespace qx::store;

// The board window on the offscreen platform over the real middleware.
class TestOrderBoardView : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    RecordingPresenter m_boxes;
    // Every elapsed-time check reads this fixed noon, so an order written at 11:52 is always the
    // same age when the board loads.
    qx::ManualClock m_clock{QDateTime(QDate(2026, 12, 13), QTime(12, 0))};
    // Declared after m_home and m_clock so both are already built when this initialiser reads the
    // home path and the clock's date.
    qx::ProgramContext m_context{qx::programPaths(m_home.path(), m_clock.now().date())};
    std::unique_ptr<LiveMiddleware> m_live;

    // Refilled by controller() each time, so a change one test makes, such as the start hour
    // edited in filterBarFollowsTheOperatingDayAndTheMuteFlag, does not reach the next test.
    qx::TUSER_INFO m_session;
    // The set that m_sounds and the board's mute box both read and write; a click on the box
    // changes MuteSound here.
    qx::TUSER_SET m_userSet;
    RecordingSoundPlayer m_player;
    // Takes m_player and m_userSet, so it must stay declared after both of them.
    ProgramSounds m_sounds{m_player, m_userSet};
    qx::BoxConfirmer m_confirmer;

    // Gives the store st01 opening hours from 09 to 23. The controller keeps reading m_session
    // afterwards: proc_SetWorktime later picks up an hour changed here.
    std::unique_ptr<BoardController> controller()
    {
        m_session = {};
        m_session.StoreID = QStringLiteral("st01");
        m_session.StoreName = QStringLiteral("김밥천국");
        m_session.AgencyOperatingSHour = QStringLiteral("09");
        m_session.AgencyOperatingEHour = QStringLiteral("23");
        return std::make_unique<BoardController>(m_session, m_context.requests, m_confirmer);
    }

    // A board window shown and loaded once.
    struct ShownBoard {
        // Declared before view, so the view is destroyed first and never outlives the controller
        // it holds a raw pointer to.
        std::unique_ptr<BoardController> board;
        std::unique_ptr<Tfrm_JON> view;
    };
    // The 1400 by 700 size keeps the grid's columns on screen, so the visualRect values that the
    // click tests use are real cells. The one proc_ManualSearch fills the grid before the caller
    // looks at it.
    ShownBoard showBoard()
    {
        ShownBoard shown{controller(), nullptr};
        shown.view = std::make_unique<Tfrm_JON>(shown.board.get(), m_sounds, m_context.settings);
        shown.view->resize(1400, 700);
        shown.view->show();
        shown.board->proc_ManualSearch();
        return shown;
    }

    // Returns the first descendant button whose text equals caption exactly, or nullptr when no
    // button matches.
    static QPushButton *buttonNamed(QWidget &view, const QString &caption)
    {
        for (QPushButton *button : view.findChildren<QPushButton *>())
            if (button->text() == caption)
                return button;
        return nullptr;
    }

private slots:
    // The clock and presenter are set before the middleware starts, so everything the board does
    // reads the fixed time and never opens a real box. The order inserted last is the board's one
    // row: state 4, fee 3500, buy type 2.
    void initTestCase()
    {
        logInto(m_home.path());
        qx::setMessagePresenter(&m_boxes);
        qx::setClock(&m_clock);
        QX_START_LIVE_MIDDLEWARE(m_live, LiveMiddleware::Options{});
        m_live->attachClient(m_context);
        // The store must be connected before the inserts and signIn below, which go through this
        // channel.
        QVERIFY(m_context.channel.SockConnect(3000));
        QVERIFY(m_live->exec(QStringLiteral("INSERT INTO C_COMPANY (COMID, COMNAME, CATE) VALUES ('st01', '김밥천국', 'ag01')")));
        m_live->signIn(false, QStringLiteral("st01"));
        QVERIFY(m_live->exec(QStringLiteral(
            "INSERT INTO ORDERS (WDATE, STORE_ID, ORDER_STATE, ARRIVE_CUSTOM_ADDR, ARRIVE_CUSTOM_ADDR2, EM_TEL, DELIVERY_FEE, ORDER_BUY_TYPE) "
            "VALUES ('2026-12-13 11:52:00', 'st01', 4, '서울 강남구 역삼동 823', '301호', '01022223333', 3500, 2)")));
    }
    // Tears down in reverse order: the middleware goes first, while the clock and presenter it may
    // still call are still set.
    void cleanupTestCase()
    {
        m_live.reset();
        qx::setClock(nullptr);
        qx::setMessagePresenter(nullptr);
    }

    // Each column is checked as formatted text. The raw address becomes "역삼동823 301호", 01022223333
    // gains dashes, 3500 gets a thousands separator, and buy type 2 shows as "카드".
    void showsRowsWithTextsAndPanes()
    {
        const ShownBoard shown = showBoard();
        Tfrm_JON &view = *shown.view;
        QCOMPARE(view.grid()->model()->rowCount(), 1);
        const QAbstractItemModel *model = view.grid()->model();
        QCOMPARE(model->index(0, BoardModel::C_State).data().toString(), QStringLiteral("접수"));
        QCOMPARE(model->index(0, BoardModel::C_Elapsed).data().toString(), QStringLiteral("9"));
        QCOMPARE(model->index(0, BoardModel::C_Destination).data().toString(), QStringLiteral("역삼동823 301호"));
        QCOMPARE(model->index(0, BoardModel::C_CustomerPhone).data().toString(), QStringLiteral("010-2222-3333"));
        QCOMPARE(model->index(0, BoardModel::C_Fee).data().toString(), QStringLiteral("3,500"));
        QCOMPARE(model->index(0, BoardModel::C_Method).data().toString(), QStringLiteral("카드"));
        QCOMPARE(view.statusPanes().first()->text(), QStringLiteral("전체:1"));
        // The UID column is kept in the model, which the selection test reads, but it is hidden
        // from the user.
        QVERIFY(view.grid()->horizontalHeader()->isSectionHidden(BoardModel::C_UID));
    }

    void movedBandsAreSavedAndRestored()
    {
        // The inner block ends the first view's life, so its destructor writes the header layout
        // to settings before the checks below read it.
        auto board = controller();
        {
            Tfrm_JON view(board.get(), m_sounds, m_context.settings);
            QHeaderView *header = view.grid()->horizontalHeader();
            header->moveSection(header->visualIndex(BoardModel::C_Rider), 2);
            header->resizeSection(BoardModel::C_Rider, 177);
        }
        // After the move, settings entry "2" of Accept_Title holds the rider band's caption, which
        // records the band by its visual slot.
        QCOMPARE(m_context.settings.readString(QStringLiteral("Accept_Title"), QStringLiteral("2")), QStringLiteral("기사"));
        // Accept_Title_Size holds one width for each band, BandCount entries in all.
        QCOMPARE(m_context.settings.keys(QStringLiteral("Accept_Title_Size")).size(), BandCount);
        Tfrm_JON again(board.get(), m_sounds, m_context.settings);
        QHeaderView *header = again.grid()->horizontalHeader();
        QCOMPARE(header->visualIndex(BoardModel::C_Rider), 2);
        QCOMPARE(header->sectionSize(BoardModel::C_Rider), 177);
    }

    // Uses a second, newer order at 11:55. The board lists newest first, so this order is row 0
    // when clicked.
    void theClickedOrderStaysSelectedAcrossReloads()
    {
        QVERIFY(m_live->exec(QStringLiteral(
            "INSERT INTO ORDERS (WDATE, STORE_ID, ORDER_STATE, ARRIVE_CUSTOM_ADDR, EM_TEL, DELIVERY_FEE, ORDER_PRODUCT) "
            "VALUES ('2026-12-13 11:55:00', 'st01', 4, '서울 강남구 역삼동 1', '01099998888', 3000, '클릭한 주문')")));
        const ShownBoard shown = showBoard();
        BoardController *board = shown.board.get();
        Tfrm_JON &view = *shown.view;
        QTableView *grid = view.grid();
        const int clicked = 0; // the newest order until the reload puts another on top
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(clicked, BoardModel::C_Product)).center());
        const QString clickedUid = grid->model()->index(clicked, BoardModel::C_UID).data().toString();
        // A third order at 11:59 lands on top when tick() reloads, which pushes the clicked order
        // down to row 1.
        QVERIFY(m_live->exec(QStringLiteral(
            "INSERT INTO ORDERS (WDATE, STORE_ID, ORDER_STATE, ARRIVE_CUSTOM_ADDR, EM_TEL, DELIVERY_FEE) "
            "VALUES ('2026-12-13 11:59:00', 'st01', 4, '서울 강남구 역삼동 2', '01077776666', 3000)")));
        board->tick();
        QCOMPARE(grid->model()->rowCount(), 3);
        // The current row is found again by UID rather than by position, so this proves the
        // selection followed the order and did not stay on row 0.
        QCOMPARE(grid->model()->index(grid->currentIndex().row(), BoardModel::C_UID).data().toString(), clickedUid);

        m_boxes.shown.clear();
        // Cancel declines the question, so the clicked order is not cancelled. The box text alone
        // shows which order the button acted on.
        m_boxes.answers = {qx::mrCancel};
        QTest::mouseClick(buttonNamed(view, QStringLiteral("선택취소")), Qt::LeftButton);
        QVERIFY(m_boxes.shown.first().text.contains(QStringLiteral("010-9999-8888")));
        // Removes the two orders this test added and keeps the seeded order, which has UID 1, for
        // the tests that follow.
        QVERIFY(m_live->exec(QStringLiteral("DELETE FROM ORDERS WHERE ORDER_STATE = 4 AND UID <> 1")));
    }

    // Seeds a state-8 order whose settlement cell reads "결제금지급". A double click 4 px inside the
    // cell's left edge must ask nothing. A single click 18 px from its right edge asks one
    // question and turns the cell into "기사지급완료".
    void settlementOnlyFromItsButton()
    {
        QVERIFY(m_live->exec(QStringLiteral(
            "INSERT INTO ORDERS (WDATE, STORE_ID, ORDER_STATE, ARRIVE_CUSTOM_ADDR, EM_TEL, DELIVERY_FEE, ORDER_BUY_TYPE, "
            "ORDER_BUY_TYPE_REAL, ORDER_BUY_CASH) VALUES ('2026-12-13 11:40:00', 'st01', 8, '서울 강남구 역삼동 3', "
            "'01011112222', 3000, 1, 2, '0')")));
        const ShownBoard shown = showBoard();
        Tfrm_JON &view = *shown.view;
        QTableView *grid = view.grid();
        const QModelIndex cell = grid->model()->index(0, BoardModel::C_Settlement);
        QCOMPARE(cell.data().toString(), QStringLiteral("결제금지급"));
        const QRect rect = grid->visualRect(cell);
        m_boxes.shown.clear();
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, rect.topLeft() + QPoint(4, rect.height() / 2));
        QVERIFY(m_boxes.shown.isEmpty());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 18, rect.center().y()));
        QCOMPARE(m_boxes.shown.size(), 1);
        QCOMPARE(m_boxes.shown.first().text, QStringLiteral("기사에게서 결제금을 지급하셨습니까?"));
        QCOMPARE(grid->model()->index(0, BoardModel::C_Settlement).data().toString(), QStringLiteral("기사지급완료"));
        // Deletes the state-8 order so the board is back to its one seeded row.
        QVERIFY(m_live->exec(QStringLiteral("DELETE FROM ORDERS WHERE ORDER_STATE = 8")));
    }

    // Typing in a filter box pauses the search timer so a reload does not interrupt the edit.
    // editingFinished, which also fires when focus leaves, starts the timer again.
    void leavingAFilterBoxResumesTheRefresh()
    {
        auto board = controller();
        Tfrm_JON view(board.get(), m_sounds, m_context.settings);
        view.show();
        board->proc_ManualSearch();
        QVERIFY(board->searchTimer().isActive());
        auto *filter = view.findChild<QLineEdit *>(QStringLiteral("filter_고객번호"));
        QVERIFY(filter);
        filter->setFocus();
        QTest::keyClicks(filter, QStringLiteral("0102"));
        QVERIFY(!board->searchTimer().isActive());
        emit filter->editingFinished(); // focus moves away without Enter
        QVERIFY(board->searchTimer().isActive());
    }

    // MuteSound "1" checks the box on construction, and a click writes "0" back into m_userSet.
    // The start-hour box follows the session: after AgencyOperatingSHour changes, proc_SetWorktime
    // shows the new hour.
    void filterBarFollowsTheOperatingDayAndTheMuteFlag()
    {
        m_userSet.MuteSound = QStringLiteral("1");
        auto board = controller();
        Tfrm_JON view(board.get(), m_sounds, m_context.settings);
        auto *mute = view.findChild<QCheckBox *>(QStringLiteral("chk_Mute"));
        QVERIFY(mute->isChecked());
        mute->click();
        QCOMPARE(m_userSet.MuteSound, QStringLiteral("0"));

        auto *startHour = view.findChild<QComboBox *>(QStringLiteral("dtSTime"));
        QCOMPARE(startHour->currentText(), QStringLiteral("09"));
        m_session.AgencyOperatingSHour = QStringLiteral("10");
        board->proc_SetWorktime();
        QCOMPARE(startHour->currentText(), QStringLiteral("10"));
    }

    // The colour of a label changes on a double click; a single click, as
    // when the panel is only looked at, asks nothing.
    void colourLabelsChangeOnADoubleClickOnly()
    {
        // The picker lambda records the colour it was offered and always answers magenta, so the
        // test can see both the question and its effect.
        const ShownBoard shown = showBoard();
        QList<QColor> asked;
        ColourPanel panel(*shown.view->model(), shown.view.get(), [&](const QColor &current, QWidget *) {
            asked << current;
            return QColor(Qt::magenta);
        });
        panel.show();
        // Waits for the panel to be exposed so the clicks below reach a visible label.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // The board's one order: accepted 8 minutes ago.
        const QString key = QStringLiteral("CB_41");
        QLabel *label = panel.labelOf(key);
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("접수(5~9)"));
        const QColor before = shown.view->model()->colourOf(key);
        // Before any change, the grid's state cell is painted in the same colour the model gives
        // for this key.
        QCOMPARE(shown.view->grid()->model()->index(0, BoardModel::C_State).data(Qt::BackgroundRole).value<QColor>(), before);

        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(asked.isEmpty());
        QTest::mouseDClick(label, Qt::LeftButton);
        QCOMPARE(asked, QList<QColor>{before});
        QCOMPARE(shown.view->model()->colourOf(key), QColor(Qt::magenta));
        // The new colour is saved to the settings file under section Status, not just held in
        // memory.
        QCOMPARE(GetIniColor(m_context.paths.settingsFile, QStringLiteral("Status"), key, before), QColor(Qt::magenta));
        QVERIFY(label->styleSheet().contains(QColor(Qt::magenta).name()));
        QCOMPARE(shown.view->grid()->model()->index(0, BoardModel::C_State).data(Qt::BackgroundRole).value<QColor>(),
                 QColor(Qt::magenta));
        // Writes the old colour back and reloads it, so later runs and tests start from the colour
        // this test found.
        QVERIFY(SetIniColor(m_context.paths.settingsFile, QStringLiteral("Status"), key, before));
        shown.view->model()->reloadColours();
    }

    void exportWritesAWorkbook()
    {
        auto board = controller();
        Tfrm_JON view(board.get(), m_sounds, m_context.settings);
        board->proc_ManualSearch();
        const QString path = m_home.filePath(QStringLiteral("board.xlsx"));
        // An empty returned string means the export succeeded.
        QCOMPARE(view.exportTo(path), QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // An .xlsx workbook is a zip archive, and a zip file starts with the bytes PK.
        QVERIFY(file.read(2) == "PK"); // a zip container, as .xlsx is
        QVERIFY(file.size() > 1000);
    }
};

QTEST_MAIN(TestOrderBoardView)
#include "test_order_board_view.moc"
