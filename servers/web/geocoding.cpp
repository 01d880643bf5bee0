/*
 * Answers a geocoding request. The apikey is checked first, then only xml output is accepted, then
 * AddressBook::geocode runs on q. The matches are written as an XML channel, with one item for
 * each address whose gps text parses as a point.
 */
#include "servers/web/geocoding.h"

#include <QCryptographicHash>
#include <QXmlStreamWriter>

namespace qx::web {

// Compares digests so the time taken does not tell how much of a key matched.
bool geocodingKeyMatches(const QString &given, const QString &expected)
{
    // Both keys are hashed to 32-byte SHA-256 digests, so the loop's length depends on neither
    // key's length.
    const QByteArray a = QCryptographicHash::hash(given.toUtf8(), QCryptographicHash::Sha256);
    const QByteArray b = QCryptographicHash::hash(expected.toUtf8(), QCryptographicHash::Sha256);
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

namespace {

void writeItem(QXmlStreamWriter &xml, const Address &a, const GeoPoint &p)
{
    xml.writeStartElement(QStringLiteral("item"));
    xml.writeTextElement(QStringLiteral("title"), a.bestAddress());
    xml.writeTextElement(QStringLiteral("lat"), QString::number(p.lat, 'f', 7));
    xml.writeTextElement(QStringLiteral("lng"), QString::number(p.lng, 'f', 7));
    // point_x and point_y repeat lng and lat in x, y order.
    xml.writeTextElement(QStringLiteral("point_x"), QString::number(p.lng, 'f', 7));
    xml.writeTextElement(QStringLiteral("point_y"), QString::number(p.lat, 'f', 7));
    xml.writeTextElement(QStringLiteral("zipcode"), a.zipCode);
    xml.writeTextElement(QStringLiteral("newAddress"), a.roadAddress());
    xml.writeTextElement(QStringLiteral("mainAddress"), a.lotAddress());
    xml.writeTextElement(QStringLiteral("localName_1"), a.province);
    xml.writeTextElement(QStringLiteral("localName_2"), a.district);
    xml.writeTextElement(QStringLiteral("localName_3"), a.neighbourhood);
    xml.writeEndElement();
}

QByteArray channel(const QList<Address> &addresses)
{
    // Addresses without a point are dropped before counting, so totalCount and result both equal
    // the number of items written.
    QList<QPair<Address, GeoPoint>> located;
    for (const Address &a : addresses)
        if (const std::optional<GeoPoint> p = a.point())
            located.append({a, *p});
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("channel"));
    xml.writeTextElement(QStringLiteral("title"), QStringLiteral("주소 좌표 검색"));
    xml.writeTextElement(QStringLiteral("totalCount"), QString::number(located.size()));
    xml.writeTextElement(QStringLiteral("result"), QString::number(located.size()));
    for (const auto &[address, point] : located)
        writeItem(xml, address, point);
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

} // namespace

Reply geocodeAddress(const AddressBook &book, const QString &apiKey, const Params &query)
{
    if (!geocodingKeyMatches(query.value(QStringLiteral("apikey")), apiKey))
        return Reply::text(401, QStringLiteral("apikey가 올바르지 않습니다."));
    // A missing output defaults to xml, and the comparison ignores case.
    const QString output = query.value(QStringLiteral("output"), QStringLiteral("xml"));
    if (output.compare(QLatin1String("xml"), Qt::CaseInsensitive) != 0)
        return Reply::text(400, QStringLiteral("output은 xml만 지원합니다."));
    const AddressQuery found = book.geocode(query.value(QStringLiteral("q")));
    if (!found.ok)
        return Reply::databaseError(found.error);
    return Reply::xml(200, channel(found.addresses));
}

} // namespace qx::web
