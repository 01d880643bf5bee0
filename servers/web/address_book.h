#pragma once
// The address table behind the VW_ZIPCODE_ views, read for the postcode
// pages, the offline map and the geocoding service.
#include "servers/web/web_db.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qx::web {

struct GeoPoint {
    double lat = 0;
    double lng = 0;
};

// "lat,lng" as the database and the programs write it.
std::optional<GeoPoint> parseGeoPoint(const QString &text);
double distanceMetres(const GeoPoint &a, const GeoPoint &b);

struct Address {
    QString zipCode;
    QString province;      // ADDR02_NM
    QString district;      // ADDR04
    QString neighbourhood; // ADDR09
    QString road;          // ADDR11
    QString building;      // ADDR12
    QString lot;           // ADDR13
    QString gps;

    QString roadAddress() const; // "서울특별시 강남구 테헤란로 152"; empty without a road
    QString lotAddress() const;  // "서울특별시 강남구 역삼동 737"
    QString bestAddress() const; // road address, else lot address
    std::optional<GeoPoint> point() const;
};

struct AddressQuery {
    QList<Address> addresses;
    bool ok = true;
    QString error;
};

class AddressBook {
public:
    explicit AddressBook(WebDb &db) : m_db(db) {}

    // Every whitespace-separated term must appear in one of the address parts.
    AddressQuery search(const QString &terms, int limit) const;
    // Known addresses around a point, nearest first.
    AddressQuery near(const GeoPoint &centre, double radiusMetres, int limit) const;
    // Addresses whose road or lot address ends with the query's words, the
    // best match (the full address) last.
    AddressQuery geocode(const QString &query) const;

private:
    AddressQuery select(const QString &condition, const QStringList &values, int limit) const;
    WebDb &m_db;
};

// Splits on whitespace; "%" and "_" are dropped so a term is never a pattern.
QStringList searchTerms(const QString &text);

} // namespace qx::web
