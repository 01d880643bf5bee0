/*
 * Filters the quick entry's favourite areas by the consonant, digit, Latin and "All" buttons.
 * favouriteRows runs favouriteMatches over each area's addr, which compares the initial consonant
 * DivHan gives for the first character with the button key. splitCoordinates splits a picked
 * area's stored "lat,lng" text.
 */
#include "favourite_areas.h"

#include "core/text.h"

namespace qx::store {

namespace {

const QString AllKey = QStringLiteral("All");
const QString DigitKey = QStringLiteral("0~9");
const QString LatinKey = QStringLiteral("A~Z");

// A plain consonant button also keeps the doubled consonant it stands for.
QString doubledFormOf(const QString &consonant)
{
    static const QString plain = QStringLiteral("ㄱㄷㅂㅅㅈ");
    static const QString doubled = QStringLiteral("ㄲㄸㅃㅆㅉ");
    // The plain and doubled lists are parallel, so "ㅂ" at index 2 gives "ㅃ". A key without a
    // doubled form, such as "ㄴ", gives an empty string.
    const qsizetype at = consonant.size() == 1 ? plain.indexOf(consonant.front()) : -1;
    return at >= 0 ? QString(doubled.at(at)) : QString();
}

} // namespace

const QStringList &favouriteFilterKeys()
{
    static const QStringList keys = {
        QStringLiteral("ㄱ"), QStringLiteral("ㄴ"), QStringLiteral("ㄷ"), QStringLiteral("ㄹ"), QStringLiteral("ㅁ"),
        QStringLiteral("ㅂ"), QStringLiteral("ㅅ"), QStringLiteral("ㅇ"), QStringLiteral("ㅈ"), QStringLiteral("ㅊ"),
        QStringLiteral("ㅋ"), QStringLiteral("ㅌ"), QStringLiteral("ㅍ"), QStringLiteral("ㅎ"), DigitKey,
        LatinKey,             AllKey};
    return keys;
}

bool favouriteMatches(const QString &address, const QString &key)
{
    // "All" is tested before the empty check, so it alone keeps areas with an empty address.
    if (key == AllKey)
        return true;
    if (address.isEmpty())
        return false;
    const QChar first = address.front();
    if (key == DigitKey)
        return first >= QLatin1Char('0') && first <= QLatin1Char('9');
    if (key == LatinKey) {
        // Single-byte characters from "a" on, either case, so that "A~Z" also
        // keeps names written in capitals.
        const QChar lower = first.toLower();
        return lower.unicode() < 0x80 && lower >= QLatin1Char('a');
    }
    const QString initial = DivHan(QString(first));
    // The empty check matters because doubledFormOf returns "" for keys like "ㄴ". Without it, an
    // empty DivHan result would match those keys.
    return !initial.isEmpty() && (initial == key || initial == doubledFormOf(key));
}

QList<int> favouriteRows(const QList<StoreMapEntry> &areas, const QString &key)
{
    QList<int> rows;
    for (qsizetype i = 0; i < areas.size(); ++i)
        if (favouriteMatches(areas[i].addr, key))
            rows << int(i);
    return rows;
}

Coordinates splitCoordinates(const QString &text)
{
    // Text such as "37.5,127.0,1" or text without a comma gives both parts empty, never half a
    // pair. Parts are not trimmed.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return {};
    return {parts[0], parts[1]};
}

} // namespace qx::store
