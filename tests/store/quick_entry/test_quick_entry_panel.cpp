// The quick entry panel on screen (offscreen): typing, a favourite pick, the
// options and a send that reaches the real middleware.
#include "tests/store/quick_entry/desk_outbox.h"
#include "tests/store/store_seams.h"
#include "tests/store/store_fixture.h"

#include "store/quick_entry/quick_entry_controller.h"
#include "core/ui/notice_boxes.h"
#include "core/requests.h"
#include "store/quick_entry/ui/quick_entry_panel.h"

#include "core/envelopes.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/startup_load.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace qx;
using namespace qx::store;

// Each test starts its own fixture, logs in, seeds three favourites, then shows a real panel over
// a fresh controller. The panel is checked through object names, so renaming a widget breaks these
// tests.
class TestQuickEntryPanel : public QObject {
    Q_OBJECT

    std::unique_ptr<StoreFixture> fixture;
    // Passed to the controller, which keeps a reference; it must outlive entry.
    orderdesk::NetworkHttpGetter http;
    ScriptedGate gate;
    std::unique_ptr<DeskOutbox> outbox;
    BoxConfirmer confirmer;
    std::unique_ptr<QuickEntryController> entry;
    std::unique_ptr<QuickEntryPanel> panel;
    // Counts sendFinished emissions, one per finished send; reset in init.
    int reloads = 0;

    // Looks a child up by object name. When it is missing, it logs the name and returns null, so
    // the log shows which widget was renamed or dropped.
    template <typename W>
    W *find(const QString &name)
    {
        W *widget = panel->findChild<W *>(name);
        if (!widget)
            qWarning("no widget %s", qPrintable(name));
        return widget;
    }
    QLineEdit *edit(const QString &name) { return find<QLineEdit>(name); }
    QPushButton *button(const QString &name) { return find<QPushButton>(name); }
    // Hangul has no key of its own in QTest: the text rides on one key press,
    // as an input method delivers it.
    static void typeText(QWidget *widget, const QString &text)
    {
        // Key_unknown with attached text: the line edit inserts the event's text, as it does for
        // input-method text.
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text, Qt::NoModifier);
    }

    // The probe lists its columns in the order fillAndSend reads them back as o[0] to o[9]. init
    // registers the same text with the fixture before it starts.
    static constexpr char kSentOrderProbe[] =
        "SELECT EM_TEL, ARRIVE_CUSTOM_ADDR, ARRIVE_CUSTOM_ADDR2, ARRIVE_CUSTOM_POSITION, PRODUCT_FEE, DELIVERY_FEE, "
        "DELIVERY_MEMO, ORDER_BUY_TYPE, ORDER_PRODUCT, ORDER_LENGTH FROM ORDERS WHERE STORE_ID = 'store01'";

private slots:
    void init()
    {
        fixture = std::make_unique<StoreFixture>();
        // Must be set before QX_START_STORE_FIXTURE, which starts the fixture with these probes.
        fixture->probes = {QString::fromUtf8(kSentOrderProbe)};
        QX_START_STORE_FIXTURE(*fixture);
        // The outbox and controller below are built on the logged-in context, so login must
        // succeed first.
        QVERIFY(fixture->logIn());
        outbox = std::make_unique<DeskOutbox>(gate, fixture->context);
        // Three favourites. The first has a type, shown in the memo column, and is the one
        // fillAndSend picks. Its sAddr, gpsLen and price become the address, the distance and the
        // fee ("3,500" once grouped). Only 논현동 begins with the consonant ㄴ, which the filter
        // button checks.
        fixture->context.lists.stMap = {
            {.addr = "강남역", .type = "역앞", .sAddr = "서울특별시 강남구 강남대로 396", .gps = "37.4979,127.0276",
             .price = "3500", .gpsLen = "0.4"},
            {.addr = "논현동", .sAddr = "서울특별시 강남구 논현동 1", .gps = "37.51,127.02", .price = "4000", .gpsLen = "1.5"},
            {.addr = "KT빌딩", .sAddr = "서울특별시 서초구 KT로 1", .gps = "37.49,127.01", .price = "4500", .gpsLen = "2"}};
        fixture->context.lists.userMap = {{.street = "역삼동"}, {.street = "논현동"}};
        fixture->context.session.user.MapLine = QStringLiteral("y");

        // References to fixture members, http, gate, outbox->sender and confirmer are kept, so
        // cleanup tears down in reverse order.
        entry = std::make_unique<QuickEntryController>(fixture->context.session, fixture->context.userSet, fixture->context.settings, fixture->context.lists, fixture->context.requests, http, gate, outbox->sender, confirmer);
        // The clerk reads what the board window would show.
        connect(entry.get(), &QuickEntryController::notice, this, &presentNotice);
        // Connected afresh each test, since entry is a new object each time.
        reloads = 0;
        connect(entry.get(), &QuickEntryController::sendFinished, this, [this] { ++reloads; });
        // Deployment settings are loaded from the same settings the controller writes options
        // into.
        panel = std::make_unique<QuickEntryPanel>(*entry, DeploymentSettings::load(fixture->context.settings));
        panel->resize(460, 900);
        panel->show();
        panel->activateWindow();
        // Focus and key events need an active window. Without it, the hasFocus checks and Return
        // navigation in fillAndSend would fail.
        QVERIFY(QTest::qWaitForWindowActive(panel.get()));
        // Anything shown while building is dropped, so each test counts only boxes raised by its
        // own steps.
        fixture->boxes.shown.clear();
    }
    void cleanup()
    {
        // The panel refers to the controller, the controller to the outbox's sender, and the
        // outbox to the fixture's context, hence this order.
        panel.reset();
        entry.reset();
        outbox.reset();
        fixture.reset();
    }

    void fillAndSend()
    {
        // The consonant button narrows the grid; clicking a row picks it.
        auto *grid = find<QTableWidget>(QStringLiteral("grdFavourites"));
        // One row per stMap entry before any filter.
        QCOMPARE(grid->rowCount(), 3);
        // The memo ("메모", the area's type) is in sight without scrolling.
        const int memo = 4;
        QCOMPARE(grid->horizontalHeaderItem(memo)->text(), QStringLiteral("메모"));
        QCOMPARE(grid->item(0, memo)->text(), QStringLiteral("역앞"));
        QVERIFY(grid->columnWidth(memo) >= 60);
        // The memo column's right edge lies inside the viewport, so it is visible without
        // horizontal scrolling.
        QVERIFY(grid->columnViewportPosition(memo) + grid->columnWidth(memo) <= grid->viewport()->width());
        QTest::mouseClick(button(QStringLiteral("btnKey_ㄴ")), Qt::LeftButton);
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("논현동"));
        QTest::mouseClick(button(QStringLiteral("btnKey_All")), Qt::LeftButton);
        QCOMPARE(grid->rowCount(), 3);
        // A click at the centre of row 0, column 1 picks the first favourite. That fills the
        // address, the distance and the grouped fee, and moves focus to the address edit.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(0, 1)).center());
        QCOMPARE(edit(QStringLiteral("cxEdt_Addr1"))->text(), QStringLiteral("서울특별시 강남구 강남대로 396"));
        QCOMPARE(edit(QStringLiteral("cxEdt_Distance"))->text(), QStringLiteral("0.4"));
        QCOMPARE(edit(QStringLiteral("cxEdt_DeliveryFee"))->text(), QStringLiteral("3,500"));
        QVERIFY(edit(QStringLiteral("cxEdt_Addr1"))->hasFocus());

        // Enter walks the fields: address, detail address.
        QTest::keyClick(edit(QStringLiteral("cxEdt_Addr1")), Qt::Key_Return);
        // Return in the address edit moves focus to the detail address.
        QVERIFY(edit(QStringLiteral("cxEdt_Addr3"))->hasFocus());
        typeText(edit(QStringLiteral("cxEdt_Addr3")), QStringLiteral("2층"));
        // ASCII text can use keyClicks; the Hangul fields above and below go through typeText.
        QTest::keyClicks(edit(QStringLiteral("cxEdt_Tel")), QStringLiteral("010-9876-5432"));
        QTest::keyClicks(edit(QStringLiteral("cxEdt_Price")), QStringLiteral("23000"));
        typeText(edit(QStringLiteral("cxEdt_Memo")), QStringLiteral("문 앞"));

        // Options are written as they are clicked.
        QRadioButton *jjim = nullptr;
        // The radio buttons are found by caption, not by object name.
        for (QRadioButton *radio : panel->findChildren<QRadioButton *>())
            if (radio->text() == QStringLiteral("찜"))
                jjim = radio;
        QVERIFY(jjim);
        QTest::mouseClick(jjim, Qt::LeftButton);
        // Clicking the option writes User/GoodType at once, without waiting for a send.
        QCOMPARE(fixture->context.settings.readString(QStringLiteral("User"), QStringLiteral("GoodType")), QStringLiteral("1"));
        auto *stock = find<QCheckBox>(QStringLiteral("chkStockUse"));
        // On the box itself: the row is wider than box and caption.
        QTest::mouseClick(stock, Qt::LeftButton, {}, QPoint(6, stock->height() / 2));
        QCOMPARE(fixture->context.settings.readString(QStringLiteral("User"), QStringLiteral("StockUse")), QStringLiteral("1"));

        // A set phrase in front of the detail address.
        entry->prependPhrase(QStringLiteral("전화먼저"));
        // The phrase is wrapped in ★ marks and put in front of the detail already typed.
        QCOMPARE(edit(QStringLiteral("cxEdt_Addr3"))->text(), QStringLiteral("★전화먼저★2층"));

        // A successful send shows exactly one box, fires sendFinished once and empties every entry
        // field checked below.
        QTest::mouseClick(button(QStringLiteral("btnSend2")), Qt::LeftButton);
        QCOMPARE(fixture->boxes.shown.size(), 1);
        QCOMPARE(fixture->boxes.shown.first().text, QStringLiteral("접수하였습니다"));
        QCOMPARE(reloads, 1);
        for (const char *name : {"cxEdt_Tel", "cxEdt_Addr1", "cxEdt_Addr3", "cxEdt_Distance", "cxEdt_DeliveryFee",
                                    "cxEdt_Price", "cxEdt_Memo"})
            QVERIFY2(edit(QLatin1String(name))->text().isEmpty(), name);

        // The order is read back through the middleware with the probe registered in init; exactly
        // one row is expected.
        const AnswerRecords answer = readAnswer({fixture->context.requests.select(QString::fromUtf8(kSentOrderProbe))});
        QCOMPARE(answer.valueOr({}).size(), 1);
        const QStringList o = answer.valueOr({}).first();
        QCOMPARE(o[0], QStringLiteral("010-9876-5432"));
        QCOMPARE(o[1], QStringLiteral("서울특별시 강남구 강남대로 396"));
        QCOMPARE(o[2], QStringLiteral("★전화먼저★2층"));
        QCOMPARE(o[3], QStringLiteral("37.4979,127.0276"));
        QCOMPARE(o[4].toDouble(), 23000.0);
        QCOMPARE(o[5].toDouble(), 3500.0);
        QCOMPARE(o[6], QStringLiteral("문 앞"));
        // The pay type stored for btnSend2.
        QCOMPARE(o[7], QStringLiteral("2"));
        // With stock use checked, [통] is put in front of the chosen goods name.
        QCOMPARE(o[8], QStringLiteral("[통]찜"));
        // The favourite's gpsLen, 0.4, is stored as the order length.
        QCOMPARE(o[9].toDouble(), 0.4);
    }

    void rollsInAndOut()
    {
        // The panel starts rolled out. Rolling in hides that state and shows btnRollOut, which
        // restores it. The pin tool button sets pinned.
        QVERIFY(panel->rolledOut());
        QTest::mouseClick(button(QStringLiteral("btnRollIn")), Qt::LeftButton);
        QVERIFY(!panel->rolledOut());
        QVERIFY(button(QStringLiteral("btnRollOut"))->isVisible());
        QTest::mouseClick(button(QStringLiteral("btnRollOut")), Qt::LeftButton);
        QVERIFY(panel->rolledOut());
        QTest::mouseClick(find<QToolButton>(QStringLiteral("btnPin")), Qt::LeftButton);
        QVERIFY(panel->pinned());
    }

    void surchargeLabelsFollowTheMainWindow()
    {
        QuickEntrySurcharges labels;
        // The third member decides visibility: lbOverTime gets text and is shown, lbOverTime2 is
        // hidden.
        labels.lbOverTime = {QStringLiteral("고정할증:500"), {}, true};
        labels.lbOverTime2 = {QString(), {}, false};
        panel->showSurcharges(labels);
        QVERIFY(find<QLabel>(QStringLiteral("lbOverTime"))->isVisible());
        QCOMPARE(find<QLabel>(QStringLiteral("lbOverTime"))->text(), QStringLiteral("고정할증:500"));
        QVERIFY(!find<QLabel>(QStringLiteral("lbOverTime2"))->isVisible());
    }
};

// The panel is a widget, so a full application object is needed.
QTEST_MAIN(TestQuickEntryPanel)
#include "test_quick_entry_panel.moc"
