// The agency board's row rules: filter string, record filter, alliance
// prefix, colours, popup items, sounds and the saved column layout.
#include "agency/board_rows.h"
#include "core/settings.h"
#include "core/text.h"

#include <QTemporaryDir>
#include <QTest>

using namespace qx::agency;

namespace {

// Builds a full record of RecordFieldCount empty fields and fills in only the given indices, so
// each key must be a valid field index.
QStringList record(const QMap<int, QString> &values)
{
    QStringList fields(RecordFieldCount);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        fields[it.key()] = it.value();
    return fields;
}

} // namespace

// Checks the pure row rules of the board without a GUI: filtering, display text, colours, popup
// items, sounds and the saved layout.
class TestAgencyBoardRules : public QObject {
    Q_OBJECT

private slots:
    // When "all" is pressed the filter is the single letter "A". Otherwise it is ten 0/1 digits,
    // one per state, and the first two digits are always 1 whatever is ticked.
    void stateFilterString_data()
    {
        QTest::addColumn<bool>("allPressed");
        QTest::addColumn<QList<int>>("items");
        QTest::addColumn<QString>("filter");
        QTest::newRow("전체 down") << true << QList<int>{} << "A";
        QTest::newRow("nothing ticked: 1 and 2 only") << false << QList<int>{} << "1100000000";
        // Ticking the quick item alone gives the same string as ticking nothing, so that item
        // never sets a digit.
        QTest::newRow("퀵접수 is not consulted") << false << QList<int>{I_Quick} << "1100000000";
        QTest::newRow("start-up ticks") << false
                                        << QList<int>{I_Quick, I_Assigned, I_Reserved, I_Dispatched, I_Accepted,
                                                      I_PickedUp, I_Inquiry}
                                        << "1111111001";
        QTest::newRow("종료 and 취소") << false << QList<int>{I_Finished, I_Cancelled} << "1100000110";
    }
    void stateFilterString()
    {
        QFETCH(bool, allPressed);
        QFETCH(QList<int>, items);
        QFETCH(QString, filter);
        // Value-initialised, so every item not named in the row stays unticked.
        std::array<bool, FilterItemCount> flags{};
        for (int item : items)
            flags[item] = true;
        QCOMPARE(stateFilter(allPressed, flags), filter);
    }

    void recordFilter_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("riderId");
        QTest::addColumn<QString>("storeId");
        QTest::addColumn<QString>("filterStates");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("filterStore");
        QTest::addColumn<bool>("passes");
        QTest::newRow("all") << "9" << "" << "st01" << "A" << "" << "" << true;
        // State 8 looks up the eighth digit of "1111111001", which is 0, so the record fails.
        // State 7 in the next row finds a 1 and passes.
        QTest::newRow("state off") << "8" << "" << "st01" << "1111111001" << "" << "" << false;
        QTest::newRow("state on") << "7" << "" << "st01" << "1111111001" << "" << "" << true;
        // A ten-digit filter only covers states 1 to 10, so state 11, an empty state and a
        // non-numeric state pass only under "A".
        QTest::newRow("state 11 only with A") << "11" << "" << "" << "1111111111" << "" << "" << false;
        QTest::newRow("state 11 with A") << "11" << "" << "" << "A" << "" << "" << true;
        QTest::newRow("no state only with A") << "x" << "" << "" << "1111111111" << "" << "" << false;
        QTest::newRow("no state with A") << "" << "" << "" << "A" << "" << "" << true;
        // The keyword is matched after its spaces are trimmed: "der0" is found inside "rider07".
        QTest::newRow("keyword in rider id") << "5" << "rider07" << "" << "A" << " der0 " << "" << true;
        // The customer name field holds this keyword in every record, yet the row fails, so that
        // field is not searched.
        QTest::newRow("keyword elsewhere") << "5" << "rider07" << "" << "A" << "홍길동" << "" << false;
        // A non-empty store filter must equal the record's store ID; an empty one, as in the "all"
        // row, lets any store through.
        QTest::newRow("other store") << "5" << "" << "st02" << "A" << "" << "st01" << false;
        QTest::newRow("chosen store") << "5" << "" << "st01" << "A" << "" << "st01" << true;
    }
    void recordFilter()
    {
        QFETCH(QString, state);
        QFETCH(QString, riderId);
        QFETCH(QString, storeId);
        QFETCH(QString, filterStates);
        QFETCH(QString, keyword);
        QFETCH(QString, filterStore);
        QFETCH(bool, passes);
        const QStringList r = record({{R_ORDER_STATE, state}, {R_RIDER_ID, riderId}, {R_STORE_ID, storeId},
                                      {R_ARRIVE_CUSTOM, QStringLiteral("홍길동")}});
        // The filter is built in the order states, keyword, store.
        QCOMPARE(passesFilter(r, {filterStates, keyword, filterStore}), passes);
    }

    void alliancePrefix_data()
    {
        QTest::addColumn<QString>("orderAgency");
        QTest::addColumn<QString>("riderAgency");
        QTest::addColumn<QString>("shown");
        // ag01 is passed as the desk's own agency. An empty rider agency, or one equal to the
        // order's agency, gives the bare name.
        QTest::newRow("own rider") << "ag01" << "" << "김기사";
        QTest::newRow("own agency named as rider agency") << "ag01" << "ag01" << "김기사";
        // Our order carried by another agency's rider gets the allied-rider prefix; another
        // agency's order carried by our rider gets the allied-call prefix; an order and rider that
        // are both foreign get no prefix.
        QTest::newRow("allied rider carries ours") << "ag01" << "ag02" << "[연합기사]김기사";
        QTest::newRow("our rider carries theirs") << "ag02" << "ag01" << "[연합콜]김기사";
        QTest::newRow("neither") << "ag02" << "ag03" << "김기사";
    }
    void alliancePrefix()
    {
        QFETCH(QString, orderAgency);
        QFETCH(QString, riderAgency);
        QFETCH(QString, shown);
        QCOMPARE(riderWithAlliance(QStringLiteral("김기사"), orderAgency, riderAgency, QStringLiteral("ag01")), shown);
    }

    void rowColours_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QColor>("row");
        // The background follows the order state: 1 to 4, 10 and 11 white, 5 and 6 green, 7
        // yellow, 8 light blue, 9 red. The text is black in every case.
        QTest::newRow("1") << "1" << QColor(Qt::white);
        QTest::newRow("4") << "4" << QColor(Qt::white);
        QTest::newRow("5") << "5" << QColor(Qt::green);
        QTest::newRow("6") << "6" << QColor(Qt::green);
        QTest::newRow("7") << "7" << QColor(Qt::yellow);
        QTest::newRow("8") << "8" << QColor(166, 202, 240);
        QTest::newRow("9") << "9" << QColor(Qt::red);
        QTest::newRow("10") << "10" << QColor(Qt::white);
        QTest::newRow("11") << "11" << QColor(Qt::white);
    }
    void rowColours()
    {
        QFETCH(QString, state);
        QFETCH(QColor, row);
        // buildRow takes the record, the row number, the desk's own agency and the current time.
        const BoardRow r = buildRow(record({{R_UID, "1"}, {R_ORDER_STATE, state}}), 1, "ag01", QDateTime::currentDateTime());
        QCOMPARE(cellColours(r, C_State).background, row);
        QCOMPARE(cellColours(r, C_State).text, QColor(Qt::black));
    }

    void cellOverrides_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("buyType");
        QTest::addColumn<QString>("buyTypeReal");
        QTest::addColumn<QString>("buyCash");
        QTest::addColumn<QString>("settlement");
        QTest::addColumn<QColor>("actualCell");
        // When the paid method differs from the planned one, the actual-payment cell turns magenta
        // whatever the state.
        QTest::newRow("cash planned, card paid") << "5" << "1" << "2" << "0" << "결제금지급" << QColor(Qt::magenta);
        // When the methods match, the cell keeps the row's state colour: light blue for state 8
        // here and white for state 4 in the last row.
        QTest::newRow("cash with receipt settled") << "8" << "1" << "1" << "1" << "현금결제완료" << QColor(166, 202, 240);
        QTest::newRow("online planned, cash paid") << "4" << "3" << "0" << "0" << "결제금확인" << QColor(Qt::magenta);
        QTest::newRow("same method") << "4" << "2" << "2" << "0" << "결제완료" << QColor(Qt::white);
    }
    void cellOverrides()
    {
        QFETCH(QString, state);
        QFETCH(QString, buyType);
        QFETCH(QString, buyTypeReal);
        QFETCH(QString, buyCash);
        QFETCH(QString, settlement);
        QFETCH(QColor, actualCell);
        const BoardRow r = buildRow(record({{R_UID, "1"}, {R_ORDER_STATE, state}, {R_ORDER_BUY_TYPE, buyType},
                                            {R_ORDER_BUY_TYPE_REAL, buyTypeReal}, {R_ORDER_BUY_CASH, buyCash}}),
                                    1, "ag01", QDateTime::currentDateTime());
        QCOMPARE(cellText(r, C_Settlement), settlement);
        QCOMPARE(cellColours(r, C_Actual).background, actualCell);
    }

    void riderCellColours()
    {
        const auto colourOf = [](const QString &orderAgency, const QString &riderAgency) {
            const BoardRow r = buildRow(record({{R_UID, "1"}, {R_ORDER_STATE, "6"}, {R_RIDERNAME, "김기사"},
                                                {R_AGENCY_ID, orderAgency}, {R_DRIVER_AGENCY_ID, riderAgency}}),
                                        1, "ag01", QDateTime::currentDateTime());
            return cellColours(r, C_Rider).background;
        };
        // Our order carried by an allied rider shows blue, and an allied order carried by our
        // rider shows yellow. With no rider agency the cell keeps the state-6 row green.
        QCOMPARE(colourOf("ag01", "ag02"), QColor(83, 83, 255));
        QCOMPARE(colourOf("ag02", "ag01"), QColor(Qt::yellow));
        QCOMPARE(colourOf("ag01", ""), QColor(Qt::green));
    }

    void cellsOfARecord()
    {
        const QDateTime now(QDate(2026, 12, 13), QTime(12, 0, 30));
        // The row number 3 comes back in C_No, and now is 12:00:30 against a WDATE of 11:55:40.
        const BoardRow r = buildRow(
            record({{R_UID, "77"}, {R_ORDER_STATE, "5"}, {R_WDATE, "2026-12-13 11:55:40"},
                    {R_RECEIPT_TIME, "2026-12-13 11:55:40"}, {R_WORKING_TIME, "2026-12-13 11:57:02"},
                    {R_ORDER_LENGTH, "3.456"}, {R_DELIVERY_FEE, "3500"}, {R_PRODUCT_FEE, "23000"},
                    {R_ARRIVE_CUSTOM_ADDR, "서울 강남구 역삼동 12"}, {R_ARRIVE_CUSTOM_ADDR2, "3층"},
                    {R_EM_TEL, "01012345678"}, {R_CANCEL_CTYPE, "4"}, {R_ORDER_SECTION, "1"}, {R_ORDER_WAIT, "1"},
                    {R_DELIVERY_CNT, "x"}, {R_ORDER_BUY_FINISH_CHK, "1"}}),
            3, "ag01", now);
        QCOMPARE(r.values[C_No].toInt(), 3);
        QCOMPARE(r.elapsed, 5); // 4 minutes 50 seconds, plus one
        QCOMPARE(cellText(r, C_Elapsed), "5");
        // The distance 3.456 is shown with one decimal as "3.5km" but kept as 3.46 in the value
        // used for sorting.
        QCOMPARE(cellText(r, C_Distance), "3.5km");
        QCOMPARE(r.values[C_Distance].toDouble(), 3.46);
        // Fees are shown with thousands separators.
        QCOMPARE(cellText(r, C_Fee), "3,500");
        QCOMPARE(cellText(r, C_Price), "23,000");
        // The two address fields are joined with one space.
        QCOMPARE(cellText(r, C_Arrival), "서울 강남구 역삼동 12 3층");
        // The receipt time shows month/day and hours:minutes on two lines, while the working time
        // shows only hours:minutes.
        QCOMPARE(cellText(r, C_Received), "12/13\n11:55");
        QCOMPARE(cellText(r, C_Working), "11:57");
        QCOMPARE(cellText(r, C_State), "배차");
        QCOMPARE(cellText(r, C_CancelledBy), "대리점(배차)");
        QCOMPARE(cellText(r, C_Section), "일반");
        QCOMPARE(cellText(r, C_Delay), "지연");
        QCOMPARE(cellText(r, C_PaymentResult), "완료");
        QCOMPARE(cellText(r, C_CustomerPhone), qx::strtocall("01012345678"));
        // The non-numeric count "x" becomes 0, and the column is typed as an integer for sorting.
        QCOMPARE(r.values[C_DeliveryCount].toInt(), 0);
        QCOMPARE(columnType(C_DeliveryCount), ValueType::Integer);
    }

    void minuteAdvanceOnlyForRunningStates_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("after");
        // The order was written 4 minutes before now. States 4 and 7 end at 6 after one advance,
        // state 3 ends at 5 and finished state 8 shows 0.
        QTest::newRow("3") << "3" << 5;
        QTest::newRow("4") << "4" << 6;
        QTest::newRow("7") << "7" << 6;
        QTest::newRow("8") << "8" << 0;
    }
    void minuteAdvanceOnlyForRunningStates()
    {
        QFETCH(QString, state);
        QFETCH(int, after);
        const QDateTime now(QDate(2026, 12, 13), QTime(12, 0));
        BoardRow r = buildRow(record({{R_UID, "1"}, {R_ORDER_STATE, state}, {R_WDATE, "2026-12-13 11:56:00"}}), 1,
                              "ag01", now);
        advanceMinute(r);
        QCOMPARE(r.elapsed, after);
        // The minutes cell value must stay equal to the elapsed field after an advance.
        QCOMPARE(r.values[C_ElapsedMinutes].toInt(), after);
    }

    void popupItemTable_data()
    {
        QTest::addColumn<bool>("rider");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("allied");
        QTest::addColumn<QString>("items"); // 기사배정 기사변경 배정취소 완료처리 취소처리
        // For an order that is not allied, the cancel item is offered in every row. With no rider,
        // states 1 and 8 also offer assign and cancel-assignment, while states 9 and 10 offer only
        // cancel.
        QTest::newRow("no rider, 9") << false << 9 << false << "00001";
        QTest::newRow("no rider, 10") << false << 10 << false << "00001";
        QTest::newRow("no rider, 8") << false << 8 << false << "10101";
        QTest::newRow("no rider, 1") << false << 1 << false << "10101";
        // Once a rider is set, the items narrow as the state advances: state 4 offers all but
        // change, 5 and 6 all but assign, 7 complete and cancel, and 8 and 9 cancel only.
        QTest::newRow("rider, 4") << true << 4 << false << "10111";
        QTest::newRow("rider, 5") << true << 5 << false << "01111";
        QTest::newRow("rider, 6") << true << 6 << false << "01111";
        QTest::newRow("rider, 7") << true << 7 << false << "00011";
        QTest::newRow("rider, 8") << true << 8 << false << "00001";
        QTest::newRow("rider, 9") << true << 9 << false << "00001";
        // An allied order offers no item, with or without a rider.
        QTest::newRow("allied order") << true << 5 << true << "00000";
        QTest::newRow("allied, no rider") << false << 4 << true << "00000";
    }
    void popupItemTable()
    {
        QFETCH(bool, rider);
        QFETCH(int, state);
        QFETCH(bool, allied);
        QFETCH(QString, items);
        const PopupItems p = popupItemsFor(rider, state, allied);
        // The five flags are written as digits in the order of the items column comment.
        const QString got = QString::number(p.assign) + QString::number(p.change) + QString::number(p.cancelAssign)
            + QString::number(p.complete) + QString::number(p.cancel);
        QCOMPARE(got, items);
    }

    void soundsOfStateChanges_data()
    {
        QTest::addColumn<int>("from"); // 0: a new order
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("sound"); // -1: none
        // A new order arriving in state 4 plays sound 8. A new order in state 1 plays nothing.
        QTest::newRow("new 4") << 0 << 4 << 8;
        QTest::newRow("new 1") << 0 << 1 << -1;
        // A step from 4 to 5 or from 5 to 6 plays sound 0, 7 to 8 plays sound 1 and any move to 9
        // plays sound 2. A step from 6 to 7 and an unchanged state are silent.
        QTest::newRow("4 to 5") << 4 << 5 << 0;
        QTest::newRow("5 to 6") << 5 << 6 << 0;
        QTest::newRow("6 to 7") << 6 << 7 << -1;
        QTest::newRow("7 to 8") << 7 << 8 << 1;
        QTest::newRow("5 to 9") << 5 << 9 << 2;
        QTest::newRow("unchanged 5") << 5 << 5 << -1;
    }
    void soundsOfStateChanges()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, sound);
        LastSeenStates seen;
        // A zero from skips the priming call, so order "1" is first seen in the observed call.
        if (from)
            seen.observe("1", from, true);
        QCOMPARE(seen.observe("1", to, true).value_or(-1), sound);
    }

    void silentPassesStillRecord()
    {
        LastSeenStates seen;
        // Passing false still records the state even though no sound is returned.
        QVERIFY(!seen.observe("1", 4, false));
        QVERIFY(!seen.observe("1", 4, true)); // seen already, not announced later
        QCOMPARE(seen.observe("1", 5, true).value_or(-1), 0);
    }

    void layoutRestore_data()
    {
        QTest::addColumn<int>("sizeKeys");
        QTest::addColumn<int>("titleKeys");
        QTest::addColumn<bool>("restored");
        // Saved widths are used only with exactly 41 width keys and at least 11 title keys: 11
        // titles are enough and 10 are not.
        QTest::newRow("41 and 41") << 41 << 41 << true;
        QTest::newRow("41 and 11") << 41 << 11 << true;
        QTest::newRow("40 widths") << 40 << 41 << false;
        QTest::newRow("42 widths") << 42 << 41 << false;
        QTest::newRow("10 titles") << 41 << 10 << false;
    }
    void layoutRestore()
    {
        QFETCH(int, sizeKeys);
        QFETCH(int, titleKeys);
        QFETCH(bool, restored);
        QTemporaryDir dir;
        qx::IniFile ini(dir.filePath("QX_env.ini"));
        QList<QPair<QString, QString>> sizes, titles;
        for (int i = 0; i < sizeKeys; ++i)
            sizes.append({QString::number(i), QString::number(200 + i)});
        for (int i = 0; i < titleKeys; ++i)
            titles.append({QString::number(i), layoutTitles().value(i)});
        ini.writeValues(LayoutSections.sizes, sizes);
        ini.writeValues(LayoutSections.titles, titles);
        const QList<int> widths = restoredWidths(ini);
        // Both outcomes return one width per column.
        QCOMPARE(widths.size(), int(ColumnCount));
        QCOMPARE(widths.first(), restored ? 200 : 40);
        QCOMPARE(widths.last(), restored ? 240 : 80);
    }

    void columnTableAndLayoutTitles()
    {
        QCOMPARE(boardColumns().size(), int(ColumnCount));
        // The captions and the layout titles are separate tables, and this column's caption and
        // title are spelled differently, so each is pinned on its own.
        QCOMPARE(QString::fromUtf8(boardColumns()[C_GpsEnd].caption), "gsp_e");
        QCOMPARE(layoutTitles()[C_GpsEnd], "gps_e");
        QCOMPARE(QString::fromUtf8(boardColumns()[C_AlliedId].caption), "수주회사코드");
        QList<int> widths;
        for (const auto &column : boardColumns())
            widths << column.width;
        // The default widths, one for each of the 41 columns; a restore that is refused falls back
        // to these.
        QCOMPARE(widths, (QList<int>{40, 40, 80, 40, 45, 40, 100, 110, 42, 58, 45, 38, 37, 38, 80, 66, 80, 65, 50, 61,
                                     160, 150, 80, 89, 80, 51, 80, 80, 41, 80, 110, 150, 80, 80, 80, 80, 80, 80, 80, 80,
                                     80}));
    }

    void waitingWebOrderOnlyWithoutStore()
    {
        const QDateTime now = QDateTime::currentDateTime();
        const BoardRow web = buildRow(record({{R_UID, "5"}, {R_ORDER_STATE, "1"}, {R_START_CUSTOM, "한빛꽃배달"},
                                              {R_ARRIVE_CUSTOM, "최수진"}, {R_ARRIVE_CUSTOM_ADDR2, "8층"}}),
                                      1, "ag01", now);
        // A row in state 1 with no store ID gives a waiting web order: the start customer becomes
        // addr1, the arrival customer the customer, and the second arrival address is carried
        // over.
        const auto order = waitingWebOrder(web);
        QVERIFY(order);
        QCOMPARE(order->uid, "5");
        QCOMPARE(order->addr1, "한빛꽃배달");
        QCOMPARE(order->customer, "최수진");
        QCOMPARE(order->arriveAddr2, "8층");
        // A store ID, or any state other than 1, yields no order.
        QVERIFY(!waitingWebOrder(buildRow(record({{R_UID, "6"}, {R_ORDER_STATE, "1"}, {R_STORE_ID, "st01"}}), 1,
                                          "ag01", now)));
        QVERIFY(!waitingWebOrder(buildRow(record({{R_UID, "7"}, {R_ORDER_STATE, "2"}}), 1, "ag01", now)));
    }
};

QTEST_GUILESS_MAIN(TestAgencyBoardRules)
#include "test_board_rules.moc"
