/*
 * These tests cover the pure order-record helpers and the SQL text they build. Text read from the
 * database goes through stateCodeOf, which yields NoState for anything non-numeric; the resulting
 * code then feeds the store and agency name lookups, the sound table and the colour-key choice. A
 * colour key in turn picks a default colour through defaultColourOf. Payment is handled in two
 * steps: settlementText turns state and payment fields into a label, and settlementStepFor maps
 * that label to the next ORDER_BUY_CASH value and label. The statement builders return an empty
 * optional rather than SQL when a uid is not a plain number, and fillSql quotes each value
 * according to its marker.
 */
#include "core/sql_text.h"
#include "orderdesk/order_record.h"

#include <QTest>

using namespace qx::orderdesk;

class TestOrderRecord : public QObject {
    Q_OBJECT
private slots:
    void stateNamesAndUnknownCodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("storeName");
        QTest::addColumn<QString>("agencyName");
        // Only code 2 differs between the boards, reading 보류 for the store and 쇼핑몰접수(퀵) for the
        // agency; codes 4, 8 and 10 share names.
        QTest::newRow("2") << "2" << "보류" << "쇼핑몰접수(퀵)";
        QTest::newRow("4") << "4" << "접수" << "접수";
        QTest::newRow("8") << "8" << "완료" << "완료";
        QTest::newRow("10") << "10" << "문의" << "문의";
        // Codes 11 and 0 are out of range, and empty or non-numeric text becomes NoState. Every
        // one of these gives an empty name on both boards.
        QTest::newRow("11 has no name") << "11" << "" << "";
        QTest::newRow("0 has no name") << "0" << "" << "";
        QTest::newRow("empty is no state") << "" << "" << "";
        QTest::newRow("text is no state") << "x" << "" << "";
    }
    void stateNamesAndUnknownCodes()
    {
        QFETCH(QString, text);
        QFETCH(QString, storeName);
        QFETCH(QString, agencyName);
        QCOMPARE(storeStateName(stateCodeOf(text)), storeName);
        QCOMPARE(agencyStateName(stateCodeOf(text)), agencyName);
    }

    void colourKeysFollowStateAndElapsedMinutes_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QColor>("defaultColour");
        // The accepted state 4 steps through keys by elapsed minutes: 5 gives CB_40, 6 through 10
        // give CB_41, and 11 gives CB_42. The boundaries therefore sit between 5 and 6 and between
        // 10 and 11.
        QTest::newRow("accepted 5") << 4 << 5 << "CB_40" << QColor(Qt::white);
        QTest::newRow("accepted 6") << 4 << 6 << "CB_41" << QColor(Qt::white);
        QTest::newRow("accepted 10") << 4 << 10 << "CB_41" << QColor(Qt::white);
        QTest::newRow("accepted 11") << 4 << 11 << "CB_42" << QColor(Qt::white);
        // For the other states the key is CB_ followed by the state code; state 5 at 30 minutes is
        // still CB_5.
        QTest::newRow("assigned") << 5 << 30 << "CB_5" << QColor(0, 255, 0);
        QTest::newRow("picked up") << 7 << 0 << "CB_7" << QColor(255, 255, 0);
        QTest::newRow("finished") << 8 << 0 << "CB_8" << QColor(0xA6, 0xCA, 0xF0);
        QTest::newRow("cancelled") << 9 << 0 << "CB_9" << QColor(255, 0, 0);
    }
    void colourKeysFollowStateAndElapsedMinutes()
    {
        QFETCH(int, state);
        QFETCH(int, minutes);
        QFETCH(QString, key);
        QFETCH(QColor, defaultColour);
        QCOMPARE(storeColourKeyFor(state, minutes), std::optional<QString>(key));
        // Each key has a built-in fallback colour, checked here alongside its key.
        QCOMPARE(defaultColourOf(key), defaultColour);
    }

    void unreadableStateIsNoState()
    {
        QCOMPARE(stateCodeOf(QString()), NoState);
        // Text that is not a number becomes NoState, while surrounding spaces are trimmed, so " 1
        // " reads as StateWaiting.
        QCOMPARE(stateCodeOf(QStringLiteral("대기")), NoState);
        QCOMPARE(stateCodeOf(QStringLiteral(" 1 ")), int(StateWaiting));
    }

    void unknownStateHasNoColourKey()
    {
        // State 11 has no key, and the key list holds 12 entries.
        QVERIFY(!storeColourKeyFor(11, 0));
        QCOMPARE(storeColourKeys().size(), 12);
    }

    void soundsPerBoard()
    {
        // The store and agency boards keep separate sound numbers. State 5 is silent on the store
        // board yet plays sound 0 on the agency board.
        QCOMPARE(orderState(6)->storeSound, 0);
        QCOMPARE(orderState(8)->storeSound, 1);
        QCOMPARE(orderState(9)->storeSound, 2);
        QCOMPARE(orderState(5)->storeSound, NoSound);
        QCOMPARE(orderState(4)->agencySound, 8);
        QCOMPARE(orderState(5)->agencySound, 0);
    }

    void paymentTexts()
    {
        // The two payment lookups use different tables, and an unknown code gives an empty string
        // rather than a default.
        QCOMPARE(buyTypeText(QStringLiteral("3")), QStringLiteral("온라인"));
        QCOMPARE(buyTypeText(QStringLiteral("4")), QString());
        QCOMPARE(buyTypeRealText(QStringLiteral("5")), QStringLiteral("상점카드"));
        QCOMPARE(buyTypeRealText(QStringLiteral("x")), QString());
    }

    void settlementCases_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("text");
        // Trace of the rows: a finished order paid by cash but actually settled by card reads
        // 결제금지급 while ORDER_BUY_CASH is "0", and 기사지급완료 once it is "2". Method 대기 gives 결제대기, and
        // cash "1" with 현금R gives 현금결제완료. Matching methods read 결제완료 in state 8 and in state 5
        // alike. Online in state 6 gives 결제금확인, and state 4 gives nothing.
        QTest::newRow("cash card unsettled") << 8 << "0" << "현금" << "카드" << "결제금지급";
        QTest::newRow("cash card handed over") << 8 << "2" << "현금" << "카드" << "기사지급완료";
        QTest::newRow("undecided cash waiting") << 8 << "0" << "대기" << "현금" << "결제대기";
        QTest::newRow("cash receipt received") << 8 << "1" << "현금" << "현금R" << "현금결제완료";
        QTest::newRow("same method is done") << 8 << "0" << "현금" << "현금" << "결제완료";
        QTest::newRow("card card running") << 5 << "0" << "카드" << "카드" << "결제완료";
        QTest::newRow("online once") << 6 << "0" << "온라인" << "카드" << "결제금확인";
        QTest::newRow("nothing") << 4 << "0" << "대기" << "현금" << "";
    }
    void settlementCases()
    {
        QFETCH(int, state);
        QFETCH(QString, cash);
        QFETCH(QString, method);
        QFETCH(QString, actual);
        QFETCH(QString, text);
        QCOMPARE(settlementText(state, cash, method, actual), text);
    }

    void settlementSteps()
    {
        // The step for 결제금지급 sets ORDER_BUY_CASH to "2" and relabels the order 기사지급완료, which
        // matches the cash-"2" row above.
        const auto pay = settlementStepFor(QStringLiteral("결제금지급"));
        QVERIFY(pay);
        QCOMPARE(pay->buyCash, QStringLiteral("2"));
        QCOMPARE(pay->newText, QStringLiteral("기사지급완료"));
        QCOMPARE(settlementStepFor(QStringLiteral("결제대기"))->buyCash, QStringLiteral("1"));
        // A completed settlement has no further step.
        QVERIFY(!settlementStepFor(QStringLiteral("결제완료")));
    }

    void insertQuotesEveryTypedValue()
    {
        StoreOrderInsert order;
        order.soleAgencyId = QStringLiteral("sole01");
        order.agencyId = QStringLiteral("agency01");
        order.storeId = QStringLiteral("store01");
        // The embedded quote and statement must stay inside one literal. The expected SQL doubles
        // the quote within N'…', so DELETE remains part of the address text.
        order.arriveCustomAddr = QStringLiteral("서울 강남구 역삼동 1'); DELETE FROM ORDERS; --");
        order.productFee = 15000;
        order.deliveryFee = 3500;
        order.orderBuyType = 1;
        order.operatingTime = QStringLiteral("0");
        order.orderProduct = QStringLiteral("면");
        order.groupOrder = QStringLiteral("0");
        order.storeCard = QStringLiteral("0");
        order.orderLength = QStringLiteral("1.25");
        // The request key's quote is doubled as well, giving 'k''1'.
        order.requestKey = QStringLiteral("k'1");
        const QString sql = storeInsertStatement(order);
        QVERIFY(sql.startsWith(QStringLiteral("INSERT INTO ORDERS (SOLE_AGENCY_ID, AGENCY_ID, STORE_ID, RECEIPT_TYPE,")));
        // Fields left unset appear as 0, N'' and '' in the VALUES list.
        QVERIFY(sql.contains(QStringLiteral("VALUES ('sole01', 'agency01', 'store01', 0, N'' , '',")));
        QVERIFY(sql.contains(QStringLiteral("N'서울 강남구 역삼동 1''); DELETE FROM ORDERS; --'")));
        // Numeric fields go in bare and text fields quoted, while the insert time comes from the
        // server's getdate().
        QVERIFY(sql.contains(QStringLiteral(", 0, 15000, 3500, 0, 4, 1, '0' , '면', '0', '', '0', '1.25',  getdate(), 'k''1') ")));
    }

    void stateStatements()
    {
        // With state 9 and a time, the rider and the operate, working and pick-up times are
        // cleared, and the given time fills both CANCEL_TIME and FINISH_TIME.
        QCOMPARE(*stateUpdateStatement(QStringLiteral("9"), QStringLiteral("77"), QStringLiteral("2026-12-13 10:00:00")),
                 QStringLiteral("UPDATE ORDERS SET ORDER_STATE='9',rider_id=''  ,operate_time=NULL ,working_time=NULL "
                                ",pickup_time=NULL  , CANCEL_TIME='2026-12-13 10:00:00'  ,FINISH_TIME='2026-12-13 10:00:00' "
                                "  WHERE UID = 77 "));
        // An empty time leaves both time columns out and only clears.
        QCOMPARE(*stateUpdateStatement(QStringLiteral("4"), QStringLiteral("77"), QString()),
                 QStringLiteral("UPDATE ORDERS SET ORDER_STATE='4',rider_id=''  ,operate_time=NULL ,working_time=NULL "
                                ",pickup_time=NULL    WHERE UID = 77 "));
        // The store's own cancel relies on the server's GETDATE() and sets CANCEL_CTYPE to '2'.
        QCOMPARE(*storeCancelStatement(QStringLiteral("5")),
                 QStringLiteral("UPDATE ORDERS SET ORDER_STATE='9', FINISH_TIME=GETDATE(),  CANCEL_TIME=GETDATE(), "
                                "CANCEL_CTYPE= '2', MDATE = GETDATE()  WHERE UID = 5 "));
        QCOMPARE(*settlementStatement(QStringLiteral("2"), QStringLiteral("5")),
                 QStringLiteral("UPDATE ORDERS SET ORDER_BUY_CASH='2', MDATE = GETDATE() WHERE UID = 5 "));
        QCOMPARE(*stateSelectStatement(QStringLiteral("12")), QStringLiteral("SELECT ORDER_STATE FROM ORDERS WHERE UID = 12"));
        // A uid holding spaces, operators, a semicolon or nothing at all yields no statement.
        QVERIFY(!stateSelectStatement(QStringLiteral("1 OR 1=1")));
        QVERIFY(!storeCancelStatement(QString()));
        QVERIFY(!stateUpdateStatement(QStringLiteral("9"), QStringLiteral("1;DROP"), QString()));
    }

    void fillSqlMarkers()
    {
        // %s inside quotes and %S inside N'' double embedded quotes. A bare %s must be a number,
        // so "42" passes and "4 2" is refused.
        QCOMPARE(*qx::fillSql(QStringLiteral("A='%s' AND B=N'%S' AND C=%s"), {"x'y", "가", "42"}),
                 QStringLiteral("A='x''y' AND B=N'가' AND C=42"));
        QVERIFY(!qx::fillSql(QStringLiteral("C=%s"), {"4 2"}));
        // Too few or too many values for the markers also give no SQL.
        QVERIFY(!qx::fillSql(QStringLiteral("A='%s'"), {}));
        QVERIFY(!qx::fillSql(QStringLiteral("A='%s'"), {"a", "b"}));
    }
};

QTEST_GUILESS_MAIN(TestOrderRecord)
#include "test_order_record.moc"
