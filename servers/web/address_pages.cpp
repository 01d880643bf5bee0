/*
 * Builds the two HTML pages that let a program pick an address. postcodePage runs
 * AddressBook::search over the typed terms and lists the matches in a table. mapPage runs
 * AddressBook::near around a gps point and draws the results as an SVG map above a distance table.
 * Both pages end with pickScript, which turns a click on any element carrying data-pick into a
 * document.title change. On the map page the dots and the table rows are given the same mapTitle
 * string, so either one hands back the same value.
 */
#include "servers/web/address_pages.h"

#include "servers/web/html.h"

#include <QPointF>
#include <QtMath>
#include <algorithm>

namespace qx::web {

namespace {

// The search is cut at 200 matches, and only those are listed.
constexpr int kSearchLimit = 200;
// The map asks for at most 300 addresses within 3 km of the centre.
constexpr double kMapRadiusMetres = 3000;
constexpr int kMapPoints = 300;
// ViewBox size in user units. The scale is taken from the height alone, and the wider width leaves
// room for the east offsets.
constexpr int kMapWidth = 960;
constexpr int kMapHeight = 560;

// Clicking an element with data-pick sets the title from `titleExpression`
// (JavaScript over the picked value `v`). The title is reset first so that
// picking the same entry twice still reports a change.
QString pickScript(const QString &resetTitle, const QString &titleExpression)
{
    // %1 becomes resetTitle wrapped in single quotes as a JavaScript string. %2 is inserted as raw
    // code, so it must be an expression that may use v. The new title is worked out first, then
    // the reset is applied, and the value follows on a zero-delay timer so the two arrive as
    // separate changes.
    return QStringLiteral(
               "<script>\n(function(){\n"
               "  function pick(v){ var t=%2; document.title=%1; setTimeout(function(){ document.title=t; }, 0); }\n"
               "  document.querySelectorAll('[data-pick]').forEach(function(el){\n"
               "    el.addEventListener('click', function(){ pick(el.getAttribute('data-pick')); });\n"
               "  });\n"
               "})();\n</script>\n")
        .arg(QLatin1Char('\'') + resetTitle + QLatin1Char('\''), titleExpression);
}

// Both the name and the value are escaped for use inside an attribute.
QString hiddenField(const QString &name, const QString &value)
{
    return QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">").arg(htmlEscape(name), htmlEscape(value));
}

} // namespace

// schAddr is a fixed area: it is shown in bold and sent again as a hidden field so that it
// survives each new search.
Reply postcodePage(const AddressBook &book, const QString &path, const Params &query)
{
    const QString title = QStringLiteral("주소 검색");
    const QString area = query.value(QStringLiteral("schAddr")).trimmed();
    const QString terms = query.value(QStringLiteral("q")).trimmed();
    // Example: schAddr "강남구" and q "테헤란로" give "강남구 테헤란로". With q empty the area alone is
    // searched, and with both empty the trim leaves an empty string.
    const QString searched = (area + QLatin1Char(' ') + terms).trimmed();

    QString body = QStringLiteral("<form class=\"bar\" method=\"get\" action=\"%1\">").arg(htmlEscape(path));
    if (!area.isEmpty())
        body += QStringLiteral("<b>%1</b>").arg(htmlEscape(area)) + hiddenField(QStringLiteral("schAddr"), area);
    body += QStringLiteral("<input type=\"text\" name=\"q\" size=\"30\" value=\"%1\" "
                           "placeholder=\"도로명, 동 이름, 건물번호\"> <button type=\"submit\">검색</button></form>\n")
                .arg(htmlEscape(terms));
    // This form never submits. Its box is read only by the pick script, at the moment of the
    // click.
    body += QStringLiteral("<form class=\"bar\" onsubmit=\"return false\"><label>상세주소 "
                           "<input id=\"detail\" type=\"text\" size=\"30\" placeholder=\"동, 호수 등\"></label></form>\n");

    // The check uses searchTerms, so input made only of whitespace, "%" or "_" shows the prompt
    // and never queries.
    if (searchTerms(searched).isEmpty()) {
        body += QStringLiteral("<p class=\"info\">검색어를 입력하세요.</p>");
        return Reply::html(200, htmlPage(title, body));
    }
    const AddressQuery found = book.search(searched, kSearchLimit);
    if (!found.ok)
        return messagePage(500, title, QStringLiteral("주소를 읽지 못했습니다."));

    HtmlTable table;
    table.headers = {QStringLiteral("우편번호"), QStringLiteral("도로명주소"), QStringLiteral("지번주소")};
    table.emptyText = QStringLiteral("검색된 주소가 없습니다.");
    for (const Address &a : found.addresses) {
        table.rows << QStringList{a.zipCode, a.roadAddress(), a.lotAddress()};
        // The pick value is the road address when there is one, else the lot address.
        table.pickValues << a.bestAddress();
    }
    body += QStringLiteral("<p class=\"info\">%1건 — 주소를 누르면 선택됩니다.</p>\n").arg(found.addresses.size());
    body += table.toHtml();
    // With v "X" and detail "101호" the title becomes "addrX,101호". With the box empty it is
    // "addrX".
    body += pickScript(title, QStringLiteral("(function(){ var d=document.getElementById('detail').value.trim(); "
                                             "return 'addr'+v+(d ? ','+d : ''); })()"));
    return Reply::html(200, htmlPage(title, body));
}

namespace {

// Map title of an address: coordinates as written in the table, "|" between.
QString mapTitle(const Address &a)
{
    // The gps text is split, not parsed, so the coordinates keep the exact digits stored in the
    // table. A missing part becomes empty through value(). For example, "37.5, 127.03" gives
    // "37.5|127.03@road@lot".
    const QStringList latLng = a.gps.split(QLatin1Char(','));
    return latLng.value(0).trimmed() + QLatin1Char('|') + latLng.value(1).trimmed() + QLatin1Char('@')
        + a.roadAddress() + QLatin1Char('@') + a.lotAddress();
}

// Metres east and north of the centre.
QPointF offsetMetres(const GeoPoint &centre, const GeoPoint &p)
{
    // Flat approximation: a degree of latitude counts as 110574 m, and a degree of longitude as
    // 111320 m scaled by the cosine of the centre's latitude. At 37.5° that is about 88,300 m per
    // degree east.
    return {(p.lng - centre.lng) * std::cos(qDegreesToRadians(centre.lat)) * 111320.0,
            (p.lat - centre.lat) * 110574.0};
}

QString svgMap(const GeoPoint &centre, const QList<Address> &addresses)
{
    // The extent starts at 200 m, so a few very close points are not blown up to fill the map. It
    // then grows to the largest east or north offset.
    double extent = 200;
    for (const Address &a : addresses) {
        const QPointF m = offsetMetres(centre, *a.point());
        extent = std::max({extent, std::abs(m.x()), std::abs(m.y())});
    }
    // Leaves a 24-unit margin above and below. With an extent of 3000 m, the scale is (280 − 24) /
    // 3000 ≈ 0.085 units per metre.
    const double scale = (kMapHeight / 2.0 - 24) / extent;
    const auto project = [&](const GeoPoint &p) {
        const QPointF m = offsetMetres(centre, p);
        // SVG y grows downward, so north offsets are subtracted.
        return QPointF(kMapWidth / 2.0 + m.x() * scale, kMapHeight / 2.0 - m.y() * scale);
    };

    QString svg = QStringLiteral("<svg id=\"map\" viewBox=\"0 0 %1 %2\" width=\"100%\" style=\"max-width:%1px;"
                                 "border:1px solid #b8c6dc;background:#f3f6ee\">\n")
                      .arg(kMapWidth)
                      .arg(kMapHeight);
    // At a scale of 0.085 the ring's radius is about 85 units. Its label sits 3 units above the
    // top of the ring.
    const double ring = 1000 * scale; // a 1 km ring gives the eye a measure
    svg += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"none\" stroke=\"#c5cfbb\" stroke-dasharray=\"4 4\"/>"
                          "<text x=\"%1\" y=\"%4\" font-size=\"11\" fill=\"#889\" text-anchor=\"middle\">1 km</text>\n")
               .arg(kMapWidth / 2.0)
               .arg(kMapHeight / 2.0)
               .arg(ring)
               .arg(kMapHeight / 2.0 - ring - 3);
    // Each dot's data-pick is the escaped mapTitle, and its tooltip is the best address.
    for (const Address &a : addresses) {
        const QPointF at = project(*a.point());
        svg += QStringLiteral("<circle class=\"addr\" cx=\"%1\" cy=\"%2\" r=\"6\" fill=\"#3b6fb6\" fill-opacity=\"0.75\" "
                              "stroke=\"#fff\" style=\"cursor:pointer\" data-pick=\"%3\"><title>%4</title></circle>\n")
                   .arg(at.x(), 0, 'f', 1)
                   .arg(at.y(), 0, 'f', 1)
                   .arg(htmlEscape(mapTitle(a)), htmlEscape(a.bestAddress()));
    }
    // The centre marker is drawn last so it lies on top of any dot at the same spot.
    const QPointF store = project(centre);
    svg += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"9\" fill=\"#d33\" stroke=\"#fff\" stroke-width=\"2\"/>"
                          "<text x=\"%1\" y=\"%3\" font-size=\"13\" font-weight=\"bold\" fill=\"#b00\" "
                          "text-anchor=\"middle\">상점</text>\n</svg>\n")
               .arg(store.x(), 0, 'f', 1)
               .arg(store.y(), 0, 'f', 1)
               .arg(store.y() - 13, 0, 'f', 1);
    return svg;
}

} // namespace

// A gps value that does not parse as a point gives 400 before any query runs.
Reply mapPage(const AddressBook &book, const Params &query)
{
    const QString title = QStringLiteral("지도 검색");
    const std::optional<GeoPoint> centre = parseGeoPoint(query.value(QStringLiteral("gps")));
    if (!centre)
        return messagePage(400, title, QStringLiteral("gps 좌표가 올바르지 않습니다. (예: gps=37.5,127.03)"));
    const AddressQuery nearby = book.near(*centre, kMapRadiusMetres, kMapPoints);
    if (!nearby.ok)
        return messagePage(500, title, QStringLiteral("주소를 읽지 못했습니다."));

    HtmlTable table;
    table.headers = {QStringLiteral("도로명주소"), QStringLiteral("지번주소"), QStringLiteral("거리(m)")};
    // Column index 2 is the distance column, rounded to whole metres below.
    table.rightAligned = {2};
    table.emptyText = QStringLiteral("주변에 등록된 주소가 없습니다.");
    for (const Address &a : nearby.addresses) {
        table.rows << QStringList{a.roadAddress(), a.lotAddress(),
                                  QString::number(qRound(distanceMetres(*centre, *a.point())))};
        table.pickValues << mapTitle(a);
    }
    QString body = QStringLiteral("<p class=\"info\">상점 주변 주소 %1곳 — 지도의 점이나 아래 목록을 누르면 선택됩니다.</p>\n")
                       .arg(nearby.addresses.size());
    body += svgMap(*centre, nearby.addresses);
    body += table.toHtml();
    // The title expression is v itself, so a pick reports the mapTitle string unchanged.
    body += pickScript(title, QStringLiteral("v"));
    return Reply::html(200, htmlPage(title, body));
}

} // namespace qx::web
