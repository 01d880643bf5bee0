/*
 * Builds the management web server's page URLs from the deployment settings. It also parses the
 * titles that its map and postcode pages set, which the browser windows watch to learn what the
 * user picked. A title not in the expected form yields no pick.
 */
#include "web_pages.h"

#include "core/text.h"

namespace qx::orderdesk {

QUrl managementPageUrl(const DeploymentSettings &settings, const QString &pathAndQuery)
{
    return QUrl(QStringLiteral("http://%1:%2%3").arg(settings.webHost).arg(settings.webPort).arg(pathAndQuery));
}

namespace {

const QString AddressMark = QStringLiteral("addr");

} // namespace

QUrl mapPageUrl(const DeploymentSettings &settings, const QString &latitude, const QString &longitude)
{
    // Latitude and longitude are appended exactly as given, joined by a comma in the gps query
    // item.
    return managementPageUrl(settings, QStringLiteral("/map/map_app.html?gps=") + latitude + QLatin1Char(',') + longitude);
}

QUrl postcodePageUrl(const DeploymentSettings &settings)
{
    return managementPageUrl(settings, QStringLiteral("/pos/daumzipcode.php"));
}

std::optional<MapPick> parseMapTitle(const QString &title)
{
    // A map title must hold '@', and its first part must hold '|' with a non-empty part before it.
    if (!title.contains(QLatin1Char('@')))
        return std::nullopt;
    const QStringList parts = GetTextSeperation(QLatin1Char('@'), title);
    const QString coordinates = parts.value(0);
    if (!coordinates.contains(QLatin1Char('|')))
        return std::nullopt;
    const QStringList latLng = GetTextSeperation(QLatin1Char('|'), coordinates);
    if (latLng.value(0).isEmpty())
        return std::nullopt;
    // Parts missing after the separators read as empty strings, since QStringList::value returns
    // an empty string for an index out of range.
    return MapPick{latLng.value(0), latLng.value(1), parts.value(1), parts.value(2)};
}

std::optional<AddressPick> parseAddressTitle(const QString &title)
{
    if (!title.startsWith(AddressMark))
        return std::nullopt;
    const QString text = title.mid(AddressMark.size());
    // Without a comma, the whole text after the mark is the first value and the second stays empty
    // (nullopt).
    if (!text.contains(QLatin1Char(',')))
        return AddressPick{text, std::nullopt};
    const QStringList parts = GetTextSeperation(QLatin1Char(','), text);
    return AddressPick{parts.value(0), parts.value(1)};
}

} // namespace qx::orderdesk
