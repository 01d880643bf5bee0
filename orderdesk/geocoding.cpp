/*
 * Turns an address into coordinates. geocodeUrl builds the request, the getter fetches it in one
 * blocking step, parseGeocodeAnswer reads the XML, and locateAddress chooses between coordinates,
 * an error and an unknown-address notice. NetworkHttpGetter waits in a local event loop until the
 * reply ends. On failure it returns an empty body and puts the reply's error text into *error.
 */
#include "orderdesk/geocoding.h"

#include "core/log.h"
#include "core/text.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <pugixml.hpp>

namespace qx::orderdesk {

QByteArray NetworkHttpGetter::get(const QUrl &url, QString *error)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply *reply = manager.get(request);

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    QByteArray body;
    if (reply->error() == QNetworkReply::NoError)
        body = reply->readAll();
    else if (error)
        *error = reply->errorString();
    reply->deleteLater();
    return body;
}

QUrl geocodeUrl(const DeploymentSettings &settings, const QString &address)
{
    QString base = settings.geoHost;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // The query is already percent-encoded; TolerantMode keeps it as it is.
    return QUrl(base + QStringLiteral("/local/geo/addr2coord?apikey=") + fnstUrlEncodeUTF8(settings.geoApiKey)
                + QStringLiteral("&output=xml&q=") + fnstUrlEncodeUTF8(address.trimmed()));
}

GeocodeAnswer parseGeocodeAnswer(const QByteArray &body)
{
    GeocodeAnswer answer;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(body.constData(), size_t(body.size()));
    if (!parsed) {
        answer.parseError = QString::fromUtf8(parsed.description());
        return answer;
    }
    answer.wellFormed = true;
    const auto text = [](const pugi::xml_node &item, const char *name) {
        return QString::fromUtf8(item.child(name).child_value()).trimmed();
    };
    // Each item overwrites the fields of the one before, so the last /channel/item wins. With no
    // item every field stays empty, which locateAddress reports as an unknown address.
    for (const pugi::xpath_node &node : doc.select_nodes("/channel/item")) {
        const pugi::xml_node item = node.node();
        answer.newAddress = text(item, "newAddress");
        answer.mainAddress = text(item, "mainAddress");
        answer.lat = text(item, "lat");
        answer.lng = text(item, "lng");
    }
    return answer;
}

AddressLocation locateAddress(HttpGetter &http, const DeploymentSettings &settings, const QString &address,
                              const QString &logTag)
{
    QString httpError;
    const GeocodeAnswer answer = parseGeocodeAnswer(http.get(geocodeUrl(settings, address.trimmed()), &httpError));
    if (!answer.wellFormed) {
        // A failed request gives an empty body, which also fails to parse. So the transport error,
        // when there is one, is preferred over the parser's reason.
        const QString reason = httpError.isEmpty() ? answer.parseError : httpError;
        Log(logTag + QStringLiteral(":XML Load error:") + reason);
        return {std::nullopt, MessageKind::Error, QStringLiteral("XML Load error:") + reason};
    }
    // Only newAddress decides whether the address was found. lat and lng are passed on as text
    // without any check that they are numbers.
    if (answer.newAddress.isEmpty())
        return {std::nullopt, MessageKind::Information, QStringLiteral("주소가 정확하지 않습니다.")};
    return {Coordinates{answer.lat, answer.lng}, MessageKind::Information, {}};
}

} // namespace qx::orderdesk
