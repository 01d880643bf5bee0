/*
 * Tests the board's pure rules with no middleware, clock or controller: times are passed in and
 * every input is a record list indexed by the F_ constants. record() builds one sample order and
 * varies only its state and speed, and buildRow turns it into the BoardRow that the style, filter
 * and OrderMemory checks read. The layout checks write an ini file in a temporary folder and read
 * it back through restoreLayout.
 */
#include "core/settings.h"
#include "store/board/board_layout.h"
#include "store/board/board_rows.h"

#include <QTemporaryDir>
#include <QTest>

using namespace qx::store;

namespace {

// Sized BoardFieldCount so every F_ index is valid, with unset fields left empty. Buy type 1 is
// what the cash filter and the cash label act on.
QStringList record(const QString &state, const QString &speed = QStringLiteral("0"))
{
    QStringList r(BoardFieldCount);
    r[F_UID] = QStringLiteral("7");
    r[F_STATE] = state;
    r[F_WDATE] = QStringLiteral("2026-12-13 10:00");
    r[F_SPEED] = speed;
    r[F_RIDER_NAME] = QStringLiteral("김기사");
    r[F_RIDER_TEL] = QStringLiteral("010-1234-5678");
    r[F_EM_TEL] = QStringLiteral("010-9876-5432");
    r[F_ADDR] = QStringLiteral("서울 강남구 역삼동 123-4");
    r[F_ADDR2] = QStringLiteral("2층");
    r[F_BUY_TYPE] = QStringLiteral("1");
    return r;
}

} // namespace

class TestBoardRules : public QObject {
    Q_OBJECT
private slots:
    // Boundaries: minutes show as a number up to 59, 60 and 1439 show whole hours (1439 truncates
    // to 23H), 1440 starts days, and 525600, which is 365 days of 1440 minutes, turns into 1Y.
    void elapsedTexts_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("first minute") << 1 << "1";
        QTest::newRow("59") << 59 << "59";
        QTest::newRow("an hour") << 60 << "1H";
        QTest::newRow("day minus one") << 1439 << "23H";
        QTest::newRow("a day") << 1440 << "1D";
        QTest::newRow("last day-count minute") << 525599 << "364D";
        QTest::newRow("a year") << 525600 << "1Y";
    }
    void elapsedTexts()
    {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        QCOMPARE(elapsedText(minutes), text);
    }

    // Accepted at 10:00 and seen at 10:04:30 counts 5, the begun minute included. States 8 and 9
    // count 0, and an unreadable date still gives 1.
    void elapsedMinutesCountFromAcceptance()
    {
        const QDateTime arrived(QDate(2026, 12, 13), QTime(10, 4, 30));
        QCOMPARE(elapsedMinutes(4, QStringLiteral("2026-12-13 10:00"), arrived), 5);
        QCOMPARE(elapsedMinutes(8, QStringLiteral("2026-12-13 10:00"), arrived), 0);
        QCOMPARE(elapsedMinutes(9, QStringLiteral("2026-12-13 09:00"), arrived), 0);
        QCOMPARE(elapsedMinutes(5, QStringLiteral("garbage"), arrived), 1);
    }

    // With four words the first two are dropped and the rest joined with no space, three words
    // leave only the last, and two or fewer are kept unchanged.
    void destinationDropsProvinceAndCity_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("shown");
        QTest::newRow("four words") << "서울 강남구 역삼동 123-4" << "역삼동123-4";
        QTest::newRow("three words") << "서울 강남구 역삼동" << "역삼동";
        QTest::newRow("two words") << "강남구 역삼동" << "강남구 역삼동";
        QTest::newRow("empty") << "" << "";
    }
    void destinationDropsProvinceAndCity()
    {
        QFETCH(QString, address);
        QFETCH(QString, shown);
        QCOMPARE(destinationText(address), shown);
    }

    // An invalid riderBackground means no rider style, so the cell takes the row colour. Speed
    // changes the rider text only in states 5 and 6, and only the state-6 arrival case also styles
    // the arrival cell.
    void riderMarkersAndCellColours_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("rider");
        QTest::addColumn<QColor>("riderBackground"); // invalid: row colour
        QTest::addColumn<bool>("arrivalBlue");
        QTest::newRow("assigned on time") << "5" << "0" << "김기사" << QColor() << false;
        QTest::newRow("assigned late") << "5" << "2" << "김기사 [지연]" << QColor(Qt::red) << false;
        QTest::newRow("dispatched 10 min") << "6" << "10" << "김기사 [10분도착]" << QColor(Qt::blue) << true;
        QTest::newRow("picked up ignores speed") << "7" << "10" << "김기사" << QColor() << false;
    }
    void riderMarkersAndCellColours()
    {
        QFETCH(QString, state);
        QFETCH(QString, speed);
        QFETCH(QString, rider);
        QFETCH(QColor, riderBackground);
        QFETCH(bool, arrivalBlue);
        // The time passed in only affects the elapsed label; the rider text and styles come from
        // state and speed.
        const BoardRow row = buildRow(record(state, speed), QDateTime(QDate(2026, 12, 13), QTime(10, 1)));
        QCOMPARE(row.rider, rider);
        const auto riderStyle = riderCellStyle(row);
        QCOMPARE(riderStyle ? riderStyle->background : QColor(), riderBackground);
        if (riderStyle)
            QCOMPARE(riderStyle->text, QColor(Qt::white));
        QCOMPARE(arrivalCellStyle(row).has_value(), arrivalBlue);
    }

    // From 10:00 to 10:04 gives "5". The request time is split over two lines, the destination is
    // shortened and followed by the detail address, and buy type 1 is shown as cash.
    void rowTextsFromRecord()
    {
        const BoardRow row = buildRow(record(QStringLiteral("4")), QDateTime(QDate(2026, 12, 13), QTime(10, 4)));
        QCOMPARE(row.stateName, QStringLiteral("접수"));
        QCOMPARE(row.elapsedLabel, QStringLiteral("5"));
        QCOMPARE(row.requested, QStringLiteral("12/13\n10:00"));
        QCOMPARE(row.destination, QStringLiteral("역삼동123-4 2층"));
        QCOMPARE(row.customerPhone, QStringLiteral("010-9876-5432"));
        QCOMPARE(row.method, QStringLiteral("현금"));
        // State 11 has no name, and the row is expected to be white even though the colour lookup
        // offers green for every key.
        const BoardRow unknown = buildRow(record(QStringLiteral("11")), QDateTime::currentDateTime());
        QCOMPARE(unknown.stateName, QString());
        QCOMPARE(rowBackground(unknown, [](const QString &) { return QColor(Qt::green); }), QColor(Qt::white));
    }

    // "A" lets every state through. Otherwise character n-1 stands for state n, so "1111011111"
    // hides state 5. The phone filter ignores dashes, and the rider filter matches the rider name
    // followed by leading digits of the rider phone without dashes.
    void filters_data()
    {
        QTest::addColumn<QString>("states");
        QTest::addColumn<bool>("cash");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("rider");
        QTest::addColumn<bool>("passes");
        QTest::newRow("all") << "A" << true << "" << "" << "" << true;
        QTest::newRow("state 5 off") << "1111011111" << true << "" << "" << "" << false;
        QTest::newRow("state 5 on") << "0000100000" << true << "" << "" << "" << true;
        QTest::newRow("cash hidden") << "A" << false << "" << "" << "" << false;
        QTest::newRow("detail address") << "A" << true << "2층" << "" << "" << true;
        QTest::newRow("other place") << "A" << true << "서초" << "" << "" << false;
        QTest::newRow("phone without dashes") << "A" << true << "" << "98765432" << "" << true;
        QTest::newRow("rider phone") << "A" << true << "" << "" << "김기사0101234" << true;
        QTest::newRow("other rider") << "A" << true << "" << "" << "박기사" << false;
    }
    void filters()
    {
        QFETCH(QString, states);
        QFETCH(bool, cash);
        QFETCH(QString, destination);
        QFETCH(QString, phone);
        QFETCH(QString, rider);
        QFETCH(bool, passes);
        BoardFilter filter;
        filter.states = states;
        filter.cash = cash;
        filter.destination = destination;
        filter.customerPhone = phone;
        filter.rider = rider;
        QCOMPARE(passesFilter(record(QStringLiteral("5")), filter), passes);
    }

    // A state that is not a number is no state: no toggle shows it, however
    // the toggles stand; only "전체" does.
    void stateThatIsNotANumber_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("states");
        QTest::addColumn<bool>("passes");
        QTest::newRow("letters, every toggle") << "x" << "1111111111" << false;
        QTest::newRow("empty, every toggle") << "" << "1111111111" << false;
        QTest::newRow("zero, every toggle") << "0" << "1111111111" << false;
        QTest::newRow("letters, 전체") << "x" << "A" << true;
    }
    // Even "0", a number but no state, is expected to fail against every toggle.
    void stateThatIsNotANumber()
    {
        QFETCH(QString, state);
        QFETCH(QString, states);
        BoardFilter filter;
        filter.states = states;
        filter.cash = true;
        // QTEST reads the expected value from the "passes" column itself.
        QTEST(passesFilter(record(state), filter), "passes");
    }

    // The first sighting of a state-5, speed-10 row yields "30", and seeing it again unchanged
    // yields nothing. Each later single change yields one code: state 6 gives "0", a new wait time
    // "30", speed 2 "4" and state 8 "1".
    void soundsOfChanges()
    {
        OrderMemory memory;
        const QDateTime now(QDate(2026, 12, 13), QTime(10, 5));
        QStringList r = record(QStringLiteral("5"), QStringLiteral("10"));
        QCOMPARE(memory.observe(buildRow(r, now)), QStringList{"30"});
        QCOMPARE(memory.observe(buildRow(r, now)), QStringList{});
        r[F_STATE] = QStringLiteral("6");
        QCOMPARE(memory.observe(buildRow(r, now)), QStringList{"0"});
        r[F_WAIT_TIME] = QStringLiteral("10:20");
        QCOMPARE(memory.observe(buildRow(r, now)), QStringList{"30"});
        r[F_SPEED] = QStringLiteral("2");
        QCOMPARE(memory.observe(buildRow(r, now)), QStringList{"4"});
        r[F_STATE] = QStringLiteral("8");
        QCOMPARE(memory.observe(buildRow(r, now)), QStringList{"1"});
    }

    // Swapped captions and a changed width survive a save and restore.
    void layoutRestoreRules()
    {
        QTemporaryDir dir;
        qx::IniFile ini(dir.filePath(QStringLiteral("QX_env.ini")));
        BandLayout moved = defaultLayout();
        moved.captions.swapItemsAt(2, 8);
        moved.widths[8] = 200;
        saveLayout(moved, ini);
        BandLayout restored = restoreLayout(ini);
        QCOMPARE(restored.captions, moved.captions);
        QCOMPARE(restored.widths, moved.widths);

        // An unknown band name at slot 3 is expected to leave the caption 소요 there, and a width
        // that is not a number at slot 4 to give 80.
        ini.writeString(QStringLiteral("Accept_Title"), QStringLiteral("3"), QStringLiteral("없는밴드"));
        ini.writeString(QStringLiteral("Accept_Title_Size"), QStringLiteral("4"), QStringLiteral("wide"));
        restored = restoreLayout(ini);
        QCOMPARE(restored.captions[3], QStringLiteral("소요"));
        QCOMPARE(restored.widths[4], 80);

        // Adding a size entry numbered 26 is expected to put every caption back to the defaults.
        ini.writeString(QStringLiteral("Accept_Title_Size"), QStringLiteral("26"), QStringLiteral("10"));
        QCOMPARE(restoreLayout(ini).captions, defaultLayout().captions);

        // Ten caption entries are too few for the stored widths of 99 to be used, and the defaults
        // come back; with an eleventh the widths and the first eleven captions are restored.
        QTemporaryDir few;
        qx::IniFile fewCaptions(few.filePath(QStringLiteral("QX_env.ini")));
        QList<QPair<QString, QString>> captions, sizes;
        for (int i = 0; i < BandCount; ++i) {
            if (i < 10)
                captions.append({QString::number(i), moved.captions[i]});
            sizes.append({QString::number(i), QStringLiteral("99")});
        }
        fewCaptions.writeValues(QStringLiteral("Accept_Title"), captions);
        fewCaptions.writeValues(QStringLiteral("Accept_Title_Size"), sizes);
        QCOMPARE(restoreLayout(fewCaptions).widths, defaultLayout().widths);
        captions.append({QStringLiteral("10"), moved.captions[10]});
        fewCaptions.writeValues(QStringLiteral("Accept_Title"), captions);
        QCOMPARE(restoreLayout(fewCaptions).widths, QList<int>(BandCount, 99));
        QCOMPARE(restoreLayout(fewCaptions).captions.mid(0, 11), moved.captions.mid(0, 11));
    }
};

QTEST_GUILESS_MAIN(TestBoardRules)
#include "test_board_rules.moc"
