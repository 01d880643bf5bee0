// The filter buttons over the favourite areas and the coordinates text.
#include "store/quick_entry/favourite_areas.h"

#include <QTest>

using namespace qx;
using namespace qx::store;

// Checks which areas each filter button keeps, judged only by the first character of the address,
// and how a coordinates text splits into two parts.
class TestFavouriteAreas : public QObject {
    Q_OBJECT

private slots:
    void matches_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("kept");
        QTest::newRow("ㄱ keeps 가") << "강남역" << "ㄱ" << true;
        // A plain consonant key also keeps syllables that start with its doubled form.
        QTest::newRow("ㄱ keeps ㄲ") << "까치산" << "ㄱ" << true;
        QTest::newRow("ㄷ keeps ㄸ") << "뚝섬" << "ㄷ" << true;
        QTest::newRow("ㅂ keeps ㅃ") << "뽕나무골" << "ㅂ" << true;
        QTest::newRow("ㅅ keeps ㅆ") << "쌍문동" << "ㅅ" << true;
        QTest::newRow("ㅈ keeps ㅉ") << "짬뽕골목" << "ㅈ" << true;
        // ㄴ has no doubled form, so it does not keep a ㄲ syllable.
        QTest::newRow("ㄴ keeps no doubled form") << "까치산" << "ㄴ" << false;
        QTest::newRow("ㄱ drops ㄴ") << "논현동" << "ㄱ" << false;
        // Only the first character is tested, so the later 가 syllable is ignored.
        QTest::newRow("only the first character counts") << "역삼 가든" << "ㄱ" << false;
        QTest::newRow("ㅎ") << "행당동" << "ㅎ" << true;
        // The key matches syllables that begin with the consonant, not the bare consonant letter
        // on its own.
        QTest::newRow("a lone consonant is no syllable") << "ㄱ자골목" << "ㄱ" << false;
        QTest::newRow("digit") << "1단지" << "0~9" << true;
        QTest::newRow("digit 9") << "9번출구" << "0~9" << true;
        QTest::newRow("digits drop letters") << "A동" << "0~9" << false;
        // The letter key takes ASCII letters of either case, but not their full-width forms.
        QTest::newRow("lower-case letter") << "apt 101" << "A~Z" << true;
        QTest::newRow("capital letter") << "KT빌딩" << "A~Z" << true;
        QTest::newRow("z") << "zone" << "A~Z" << true;
        QTest::newRow("letters drop digits") << "1단지" << "A~Z" << false;
        QTest::newRow("letters drop Hangul") << "강남" << "A~Z" << false;
        QTest::newRow("letters drop wide Latin") << "Ａ동" << "A~Z" << false;
        QTest::newRow("All keeps anything") << "#3" << "All" << true;
        // All keeps even an empty address, which every consonant key drops.
        QTest::newRow("All keeps empty") << "" << "All" << true;
        QTest::newRow("empty is no consonant") << "" << "ㄱ" << false;
    }
    void matches()
    {
        QFETCH(QString, address);
        QFETCH(QString, key);
        QFETCH(bool, kept);
        QCOMPARE(favouriteMatches(address, key), kept);
    }

    void rowsKeepListOrder()
    {
        const QList<StoreMapEntry> areas = {
            {.addr = "까치산"}, {.addr = "논현"}, {.addr = "강남"}, {.addr = "7단지"}, {.addr = "KT"}};
        // The result is row indexes in list order, so the caller can map them back to the full
        // list.
        QCOMPARE(favouriteRows(areas, QStringLiteral("ㄱ")), (QList<int>{0, 2}));
        QCOMPARE(favouriteRows(areas, QStringLiteral("0~9")), (QList<int>{3}));
        QCOMPARE(favouriteRows(areas, QStringLiteral("A~Z")), (QList<int>{4}));
        QCOMPARE(favouriteRows(areas, QStringLiteral("All")), (QList<int>{0, 1, 2, 3, 4}));
        QVERIFY(favouriteRows(areas, QStringLiteral("ㅎ")).isEmpty());
    }

    void everyButtonHasAKey()
    {
        const QStringList &keys = favouriteFilterKeys();
        // 17 buttons: 14 consonant keys with no doubled forms, then the digit, letter and All
        // keys.
        QCOMPARE(keys.size(), 17);
        QCOMPARE(keys.first(), QStringLiteral("ㄱ"));
        QVERIFY(!keys.contains(QStringLiteral("ㄲ")));
        QCOMPARE(keys.mid(14), (QStringList{"0~9", "A~Z", "All"}));
    }

    void splitCoordinates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::newRow("two parts") << "37.51,127.02" << "37.51" << "127.02";
        // Anything other than exactly two comma-separated parts gives an empty latitude and
        // longitude.
        QTest::newRow("one part") << "37.51" << "" << "";
        QTest::newRow("three parts") << "37.51,127.02,9" << "" << "";
        QTest::newRow("empty") << "" << "" << "";
    }
    void splitCoordinates()
    {
        QFETCH(QString, text);
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        const Coordinates at = qx::store::splitCoordinates(text);
        QCOMPARE(at.latitude, latitude);
        QCOMPARE(at.longitude, longitude);
    }
};

QTEST_GUILESS_MAIN(TestFavouriteAreas)
#include "test_favourite_areas.moc"
