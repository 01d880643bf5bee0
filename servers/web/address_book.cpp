/*
 * Looks up addresses in the ZIPCODE table. select builds a TOP-n query with the fixed columns and
 * order and maps each row to an Address. search, near and geocode each give select their own
 * condition. search ANDs one OR group per term across seven columns. near reads up to 20000 rows
 * with GPS text and filters them by great-circle distance. geocode matches the last two words,
 * then keeps candidates whose address ends with the query.
 */
#include "servers/web/address_book.h"

#include <QCollator>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace qx::web {

namespace {

const QString kColumns = QStringLiteral("ZIPNO, ADDR02_NM, ADDR04, ADDR09, ADDR11, ADDR12, ADDR13, GPS");
const QString kOrder = QStringLiteral(" ORDER BY ADDR02_NM, ADDR04, ADDR09, ADDR11, ADDR12, ADDR13");
// Enough candidates for a district's worth of map points.
constexpr int kMapCandidates = 20000;
constexpr int kMaxTerms = 6;

// Indexes follow the order of kColumns; a missing column becomes an empty string.
Address addressOf(const QStringList &row)
{
    return {row.value(0), row.value(1), row.value(2), row.value(3), row.value(4), row.value(5), row.value(6),
            row.value(7)};
}

QString joinParts(const QStringList &parts)
{
    QStringList present;
    for (const QString &p : parts)
        if (!p.trimmed().isEmpty())
            present << p.trimmed();
    return present.join(QLatin1Char(' '));
}

QStringList words(const QString &text)
{
    return text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool endsWithWords(const QString &address, const QStringList &query)
{
    const QStringList own = words(address);
    if (query.isEmpty() || own.size() < query.size())
        return false;
    // Compares the query with the last query.size() words of the address, word for word.
    return std::equal(query.begin(), query.end(), own.end() - query.size());
}

} // namespace

std::optional<GeoPoint> parseGeoPoint(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return std::nullopt;
    bool latOk = false;
    bool lngOk = false;
    const GeoPoint p{parts[0].trimmed().toDouble(&latOk), parts[1].trimmed().toDouble(&lngOk)};
    // Spaces around either number are allowed; a latitude beyond ±90 or a longitude beyond ±180 is
    // refused.
    if (!latOk || !lngOk || std::abs(p.lat) > 90 || std::abs(p.lng) > 180)
        return std::nullopt;
    return p;
}

double distanceMetres(const GeoPoint &a, const GeoPoint &b)
{
    constexpr double kEarthRadius = 6371000.0;
    constexpr double kRad = M_PI / 180.0;
    const double dLat = (b.lat - a.lat) * kRad;
    const double dLng = (b.lng - a.lng) * kRad;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(a.lat * kRad) * std::cos(b.lat * kRad) * std::sin(dLng / 2) * std::sin(dLng / 2);
    // Haversine formula; min keeps a rounding overshoot of h from passing 1 into asin. One degree
    // of latitude gives dLat 0.01745, and 2 × 6371000 × asin(sin 0.008727) comes to about 111,195
    // m.
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

QString Address::roadAddress() const
{
    // An empty road yields an empty road address, which makes bestAddress fall back to the lot
    // form.
    return road.trimmed().isEmpty() ? QString() : joinParts({province, district, road, building});
}

QString Address::lotAddress() const
{
    return joinParts({province, district, neighbourhood, lot});
}

QString Address::bestAddress() const
{
    const QString r = roadAddress();
    return r.isEmpty() ? lotAddress() : r;
}

std::optional<GeoPoint> Address::point() const
{
    return parseGeoPoint(gps);
}

QStringList searchTerms(const QString &text)
{
    QString cleaned = text;
    // Removing % and _ keeps a term from acting as a LIKE wildcard; at most six terms give at most
    // 42 bound values.
    cleaned.remove(QRegularExpression(QStringLiteral("[%_]")));
    return words(cleaned).mid(0, kMaxTerms);
}

AddressQuery AddressBook::select(const QString &condition, const QStringList &values, int limit) const
{
    // limit and condition are written into the statement text, while values are passed separately
    // to run for the '%s' slots.
    const db::QueryResult r = m_db.run(
        QStringLiteral("SELECT TOP %1 %2 FROM ZIPCODE WHERE %3%4").arg(limit).arg(kColumns, condition, kOrder), values);
    AddressQuery out;
    // On failure the result carries the error and no addresses.
    if (!r.ok) {
        out.ok = false;
        out.error = r.errorMessage;
        return out;
    }
    for (const QStringList &row : r.rows)
        out.addresses << addressOf(row);
    return out;
}

namespace {

// "테헤란로 12" before "테헤란로 110": numbers inside the texts compare as numbers.
void sortForReading(QList<Address> &addresses)
{
    QCollator collator(QLocale(QLocale::Korean, QLocale::SouthKorea));
    collator.setNumericMode(true);
    // The stable sort keeps the table's order among equal texts.
    std::stable_sort(addresses.begin(), addresses.end(), [&](const Address &a, const Address &b) {
        return collator.compare(a.bestAddress(), b.bestAddress()) < 0;
    });
}

} // namespace

AddressQuery AddressBook::search(const QString &text, int limit) const
{
    const QStringList terms = searchTerms(text);
    // Text with no usable words returns a default result without querying.
    if (terms.isEmpty())
        return {};
    QStringList conditions;
    QStringList values;
    for (const QString &term : terms) {
        QStringList anyPart;
        for (const char *column : {"ADDR02_NM", "ADDR04", "ADDR09", "ADDR11", "ADDR12", "ADDR13", "ZIPNO"}) {
            // Each term adds seven slots and seven values in step, so two terms give fourteen
            // values in column order.
            anyPart << QStringLiteral("%1 LIKE '%s'").arg(QLatin1String(column));
            values << QLatin1Char('%') + term + QLatin1Char('%');
        }
        conditions << QLatin1Char('(') + anyPart.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    AddressQuery found = select(conditions.join(QStringLiteral(" AND ")), values, limit);
    sortForReading(found.addresses);
    return found;
}

AddressQuery AddressBook::near(const GeoPoint &centre, double radiusMetres, int limit) const
{
    // Only the first 20000 rows in the fixed order are measured; rows past them are never
    // considered.
    AddressQuery all = select(QStringLiteral("GPS <> ''"), {}, kMapCandidates);
    if (!all.ok)
        return all;
    QList<QPair<double, Address>> inRange;
    for (const Address &a : all.addresses) {
        const std::optional<GeoPoint> p = a.point();
        // A row whose GPS text does not parse is skipped.
        if (!p)
            continue;
        const double d = distanceMetres(centre, *p);
        if (d <= radiusMetres)
            inRange.append({d, a});
    }
    std::stable_sort(inRange.begin(), inRange.end(),
                     [](const auto &x, const auto &y) { return x.first < y.first; });
    AddressQuery out;
    // The limit is applied after sorting, so the nearest addresses are kept.
    for (qsizetype i = 0; i < inRange.size() && i < limit; ++i)
        out.addresses << inRange[i].second;
    return out;
}

AddressQuery AddressBook::geocode(const QString &query) const
{
    const QStringList q = words(query);
    // A road or neighbourhood and a number need at least two words; fewer returns a default
    // result.
    if (q.size() < 2)
        return {};
    // The last two words are a road and building number, or a
    // neighbourhood and lot number.
    const QString place = q[q.size() - 2];
    const QString number = q.last();
    AddressQuery candidates =
        select(QStringLiteral("(ADDR11 = N'%s' AND ADDR12 = '%s') OR (ADDR09 = N'%s' AND ADDR13 = '%s')"),
               {place, number, place, number}, 50);
    if (!candidates.ok)
        return candidates;
    AddressQuery out;
    AddressQuery exact;
    for (const Address &a : candidates.addresses) {
        // A candidate stays only if its road or lot form ends with the query words.
        if (!endsWithWords(a.roadAddress(), q) && !endsWithWords(a.lotAddress(), q))
            continue;
        const bool full = words(a.roadAddress()) == q || words(a.lotAddress()) == q;
        (full ? exact : out).addresses << a;
    }
    // Exact matches go after the partial ones, so the last item is an exact match whenever there
    // is one.
    out.addresses << exact.addresses; // the callers keep the last item
    return out;
}

} // namespace qx::web
