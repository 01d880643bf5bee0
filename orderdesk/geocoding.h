#pragma once
#include "core/message_box.h"
#include "core/settings.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace qx::orderdesk {

// HTTP GET to an outside service; the real one goes through
// QNetworkAccessManager, tests use a server on loopback.
class HttpGetter {
public:
    virtual ~HttpGetter() = default;
    // The body of a successful answer; an empty body with *error set when
    // the request failed.
    virtual QByteArray get(const QUrl &url, QString *error) = 0;
};

// Blocking GET: waits in a local event loop that leaves user input alone,
// so the caller sees one synchronous step.
class NetworkHttpGetter final : public HttpGetter {
public:
    static constexpr int DefaultTimeoutMs = 5000;
    explicit NetworkHttpGetter(int timeoutMs = DefaultTimeoutMs) : m_timeoutMs(timeoutMs) {}
    QByteArray get(const QUrl &url, QString *error) override;

private:
    int m_timeoutMs;
};

// A place as the address forms keep it: latitude and longitude as text.
struct Coordinates {
    QString latitude;
    QString longitude;
};

// "<geo host>/local/geo/addr2coord?apikey=..&output=xml&q=.." for an address
// (trimmed, URL-encoded as UTF-8).
QUrl geocodeUrl(const DeploymentSettings &settings, const QString &address);

// What the geocoding answer says of the address: the fields of the last
// /channel/item element, or the parser's reason when it is not XML.
struct GeocodeAnswer {
    bool wellFormed = false;
    QString parseError;
    QString newAddress;  // road-name address; empty when not found
    QString mainAddress; // land-lot address
    QString lat;
    QString lng;
};
GeocodeAnswer parseGeocodeAnswer(const QByteArray &body);

// Where an address lies, or what the person is told when it cannot be placed.
struct AddressLocation {
    std::optional<Coordinates> coordinates;
    MessageKind problemKind = MessageKind::Information;
    QString problem; // empty when found
};

// Coordinates of an address as every address form of the counter takes
// them: an answer that is not XML is logged under `logTag` and reported as
// the error "XML Load error:"; an address the service does not know as
// "주소가 정확하지 않습니다.".
AddressLocation locateAddress(HttpGetter &http, const DeploymentSettings &settings, const QString &address,
                              const QString &logTag);

} // namespace qx::orderdesk
