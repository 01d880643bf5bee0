#include "core/clock.h"
#include "core/message_box.h"
#include "core/paths.h"
#include "core/request_channel.h"
#include "core/settings.h"
#include "live_middleware.h"
#include "recording_presenter.h"
#include "store/board/ui/order_board.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace qx::store;

// The board window on the offscreen platform over the real middleware.
class TestOrderBoardView : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    RecordingPresenter m_boxes;
    std::unique_ptr<LiveMiddleware> m_live;
    qx::ManualClock m_clock{QDateTime(QDate(2026, 12, 13), QTime(12, 0))};

    std::unique_ptr<BoardController> controller()
    {
        BoardSession session;
        session.storeId = QStringLiteral("st01");
        session.storeName = QStringLiteral("김밥천국");
        session.openHour = QStringLiteral("09");
        session.closeHour = QStringLiteral("23");
        return std::make_unique<BoardController>(session);
    }

private slots:
    void initTestCase()
    {
        qx::initPaths(m_home.path());
        qx::setMessagePresenter(&m_boxes);
        qx::setClock(&m_clock);
        QX_START_LIVE_MIDDLEWARE(m_live, LiveMiddleware::Options{});
        m_live->attachClient();
        m_live->signIn(false, QStringLiteral("st01"));
        QVERIFY(qx::dm->SockConnect(3000));
        QVERIFY(m_live->exec(QStringLiteral("INSERT INTO C_COMPANY (COMID, COMNAME, CATE) VALUES ('st01', '김밥천국', 'ag01')")));
        QVERIFY(m_live->exec(QStringLiteral(
            "INSERT INTO ORDERS (WDATE, STORE_ID, ORDER_STATE, ARRIVE_CUSTOM_ADDR, ARRIVE_CUSTOM_ADDR2, EM_TEL, DELIVERY_FEE, ORDER_BUY_TYPE) "
            "VALUES ('2026-12-13 11:52:00', 'st01', 4, '서울 강남구 역삼동 823', '301호', '01022223333', 3500, 2)")));
    }
    void cleanupTestCase()
    {
        m_live.reset();
        qx::setClock(nullptr);
        qx::setMessagePresenter(nullptr);
    }

    void showsRowsWithTextsAndPanes()
    {
        auto board = controller();
        Tfrm_JON view(board.get());
        view.resize(1400, 700);
        view.show();
        board->proc_ManualSearch();
        QCOMPARE(view.grid()->model()->rowCount(), 1);
        const QAbstractItemModel *model = view.grid()->model();
        QCOMPARE(model->index(0, BoardModel::C_State).data().toString(), QStringLiteral("접수"));
        QCOMPARE(model->index(0, BoardModel::C_Elapsed).data().toString(), QStringLiteral("9"));
        QCOMPARE(model->index(0, BoardModel::C_Destination).data().toString(), QStringLiteral("역삼동823 301호"));
        QCOMPARE(model->index(0, BoardModel::C_CustomerPhone).data().toString(), QStringLiteral("010-2222-3333"));
        QCOMPARE(model->index(0, BoardModel::C_Fee).data().toString(), QStringLiteral("3,500"));
        QCOMPARE(model->index(0, BoardModel::C_Method).data().toString(), QStringLiteral("카드"));
        QCOMPARE(view.statusPanes().first()->text(), QStringLiteral("전체:1"));
        QVERIFY(view.grid()->horizontalHeader()->isSectionHidden(BoardModel::C_UID));
    }

    void movedBandsAreSavedAndRestored()
    {
        auto board = controller();
        {
            Tfrm_JON view(board.get());
            QHeaderView *header = view.grid()->horizontalHeader();
            header->moveSection(header->visualIndex(BoardModel::C_Rider), 2);
            header->resizeSection(BoardModel::C_Rider, 177);
        }
        QCOMPARE(qx::GS_EnvFile.readString(QStringLiteral("Accept_Title"), QStringLiteral("2")), QStringLiteral("기사"));
        QCOMPARE(qx::GS_EnvFile.keys(QStringLiteral("Accept_Title_Size")).size(), BandCount);
        Tfrm_JON again(board.get());
        QHeaderView *header = again.grid()->horizontalHeader();
        QCOMPARE(header->visualIndex(BoardModel::C_Rider), 2);
        QCOMPARE(header->sectionSize(BoardModel::C_Rider), 177);
    }

    void exportWritesAWorkbook()
    {
        auto board = controller();
        Tfrm_JON view(board.get());
        board->proc_ManualSearch();
        const QString path = m_home.filePath(QStringLiteral("board.xlsx"));
        QCOMPARE(view.exportTo(path), QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(2) == "PK"); // a zip container, as .xlsx is
        QVERIFY(file.size() > 1000);
    }
};

QTEST_MAIN(TestOrderBoardView)
#include "test_order_board_view.moc"
