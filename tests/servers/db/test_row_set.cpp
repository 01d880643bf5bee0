// Ordering fetched rows by a whole-number column, as the middleware does for
// statements ordered by a row key.
#include "servers/db/row_set.h"

#include <QtTest>

using qx::db::RowSet;

namespace {

// One row per key, with the row's place as read in the second column.
RowSet keyed(const QStringList &keys)
{
    // Each row's place is the count of rows before it; for example, {"10", "9"} gives {"10", "0"}
    // and {"9", "1"}.
    QList<QStringList> rows;
    for (const QString &key : keys)
        rows.append({key, QString::number(rows.size())});
    return RowSet::fromLists(rows);
}

// value(c) gives an empty string for a row that is shorter than c + 1 cells.
QStringList column(const RowSet &rows, int c)
{
    QStringList values;
    for (const QStringList &row : rows)
        values << row.value(c);
    return values;
}

} // namespace

class TestRowSet : public QObject {
    Q_OBJECT

private slots:
    // places lists each row's original position in the order the rows have after the sort.
    void sortsByNumber_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("places"); // the read places in the sorted order
        // Ascending by number, -3(3), 9(1), 10(0), 100(2) gives 3,1,0,2; ordering as text would
        // put "100" before "9".
        QTest::newRow("numbers, not text") << QStringList{"10", "9", "100", "-3"} << false << QStringList{"3", "1", "0", "2"};
        QTest::newRow("descending") << QStringList{"10", "9", "100", "-3"} << true << QStringList{"2", "0", "1", "3"};
        // The sort is stable: the 1s at places 1 and 3 come first, then the 5s at places 0 and 2.
        QTest::newRow("equal keys keep their order, ascending") << QStringList{"5", "1", "5", "1"} << false
                                                                << QStringList{"1", "3", "0", "2"};
        QTest::newRow("equal keys keep their order, descending") << QStringList{"5", "1", "5", "1"} << true
                                                                 << QStringList{"0", "2", "1", "3"};
        // Both large keys exceed 2147483647, so the comparison must use 64-bit values to put 7
        // first.
        QTest::newRow("beyond 32 bits") << QStringList{"12345678901", "2147483648", "7"} << false
                                        << QStringList{"2", "1", "0"};
    }

    void sortsByNumber()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, descending);
        QFETCH(QStringList, places);
        RowSet rows = keyed(keys);
        QVERIFY(rows.sortByIntegerColumn(0, descending));
        QCOMPARE(column(rows, 1), places);

        // A row appended after the sort must land at the end and leave the sorted rows ahead of it
        // in place.
        rows.appendCell("0");
        rows.appendCell("new");
        rows.endRow(); // a row read later goes last
        QCOMPARE(rows.value(rows.size() - 1), (QStringList{"0", "new"}));
        QCOMPARE(column(rows, 1).first(places.size()), places);
    }

    // For each of these keys, sortByIntegerColumn returns false and leaves the rows in the order
    // they were read.
    void refusesWhatIsNotAWholeNumber_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("NULL") << QStringList{"3", "", "1"};
        QTest::newRow("text") << QStringList{"3", "x1", "1"};
        QTest::newRow("number then text") << QStringList{"3", "1x", "1"};
        QTest::newRow("fraction") << QStringList{"3", "1.5", "1"};
        // This key has 20 digits, which is beyond the signed 64-bit maximum of
        // 9223372036854775807.
        QTest::newRow("beyond 64 bits") << QStringList{"3", "99999999999999999999", "1"};
    }

    void refusesWhatIsNotAWholeNumber()
    {
        QFETCH(QStringList, keys);
        RowSet rows = keyed(keys);
        QVERIFY(!rows.sortByIntegerColumn(0, false));
        QCOMPARE(column(rows, 1), (QStringList{"0", "1", "2"}));
        // Index 2 is past the two columns that every keyed row has.
        QVERIFY(!keyed({"1", "2"}).sortByIntegerColumn(2, false)); // no such column
    }

    // Each row is encoded when it ends, and read back in the sorted order.
    void encodesRowsAsTheyEnd()
    {
        RowSet rows;
        QStringList seen; // what the encoder could read when called
        // The encoder receives the output buffer, the set and the row index. It runs once as each
        // row ends, while that row's cells can already be read.
        rows.encodeRowsWith([&](std::string &out, const RowSet &set, qsizetype row) {
            seen << set.value(row).join(QLatin1Char('/'));
            out += '[' + set.value(row).join(QLatin1Char(',')).toStdString() + ']';
        });
        const auto read = [&](const QStringList &row) {
            for (const QString &value : row)
                rows.appendCell(value.toUtf8());
            rows.endRow();
        };
        read({"2", "b"});
        // One row has ended, so the encoder has run exactly once.
        QCOMPARE(seen, QStringList{"2/b"});
        read({"10", "c"});
        read({"1", "a"});
        QVERIFY(rows.hasEncodedRows());
        // Before the sort, row 1 is the second row read.
        QCOMPARE(rows.encodedRow(1), QByteArrayView("[10,c]"));

        // The encoded rows follow the rows through the sort: 1, 2, 10.
        QVERIFY(rows.sortByIntegerColumn(0, false));
        read({"0", "late"}); // read after the sort: goes last
        QStringList encoded;
        for (qsizetype r = 0; r < rows.size(); ++r)
            encoded << rows.encodedRow(r).toByteArray();
        QCOMPARE(encoded, (QStringList{"[1,a]", "[2,b]", "[10,c]", "[0,late]"}));
        // There are four calls, one per endRow, so sorting encoded nothing again.
        QCOMPARE(seen.size(), 4);
        // A set with no encoder installed holds no encoded rows.
        QVERIFY(!keyed({"1"}).hasEncodedRows());
    }
};

QTEST_GUILESS_MAIN(TestRowSet)
#include "test_row_set.moc"
