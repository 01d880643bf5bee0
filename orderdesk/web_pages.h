#pragma once
#include "core/settings.h"

#include <QString>
#include <QUrl>
#include <optional>

// The management web server's map and postcode pages and the messages they
// report through their document title.
namespace qx::orderdesk {

// A page of the management web server: "http://host:port" + path and query.
QUrl managementPageUrl(const DeploymentSettings &settings, const QString &pathAndQuery);
// "/map/map_app.html?gps=" + latitude + "," + longitude.
QUrl mapPageUrl(const DeploymentSettings &settings, const QString &latitude, const QString &longitude);
// "/pos/daumzipcode.php".
QUrl postcodePageUrl(const DeploymentSettings &settings);

// A place picked on the map page: "lat|lng@road@lot".
struct MapPick {
    QString latitude, longitude, roadAddress, lotAddress;
    // The road-name address, or the land-lot address when it is empty.
    QString address() const { return roadAddress.isEmpty() ? lotAddress : roadAddress; }
};
// Nothing for titles without "@" or with an empty latitude (the page's own
// captions); missing parts read as empty.
std::optional<MapPick> parseMapTitle(const QString &title);

// An address picked on a postcode page: "addr" + address [+ "," + detail].
struct AddressPick {
    QString address;
    std::optional<QString> detail; // only when the title carries a ","
};
// Nothing for titles that do not begin with "addr"; parts after the detail
// are dropped.
std::optional<AddressPick> parseAddressTitle(const QString &title);

} // namespace qx::orderdesk
