/*
 * Renders the management pages' HTML. htmlEscape makes text fit for element content and quoted
 * attributes. htmlPage wraps a body in a full document with one fixed stylesheet inlined.
 * messagePage and HtmlTable::toHtml are built on those two, and moneyText groups the digits of
 * amounts. Plain text goes through htmlEscape, whether directly, through moneyText's callers or
 * through the table's cells. Only htmlPage's body is inserted as ready HTML. The stylesheet's
 * classes (list, num, pick, empty, bar, info) are the ones these renderers and the pages' forms
 * emit.
 */
#include "servers/web/html.h"

#include <QLocale>

namespace qx::web {

namespace {

// This is inlined into every page's style element, so a change here restyles every page at once.
const char kStyle[] = R"(
body{font-family:"Noto Sans CJK KR","Malgun Gothic",sans-serif;font-size:14px;margin:12px;color:#222}
h1{font-size:18px;margin:0 0 10px;padding-bottom:6px;border-bottom:2px solid #3b6fb6}
p.info{margin:4px 0 10px;color:#555}
table.list{border-collapse:collapse;width:100%}
table.list th{background:#e8eef7;border:1px solid #b8c6dc;padding:4px 6px;white-space:nowrap}
table.list td{border:1px solid #d0d7e2;padding:3px 6px}
table.list td.num{text-align:right}
table.list tr:nth-child(even) td{background:#f7f9fc}
table.list tr.pick:hover td{background:#fff4c2;cursor:pointer}
form.bar{margin:8px 0;display:flex;gap:6px;align-items:center;flex-wrap:wrap}
input[type=text],input[type=number],textarea{padding:3px 5px;border:1px solid #aab}
button{padding:3px 12px}
.empty{color:#777;padding:12px;text-align:center}
)";

} // namespace

QString htmlEscape(const QString &text)
{
    QString out;
    // Reserves about an eighth more than the input to leave room for entity expansions. It is only
    // a hint: the string still grows as needed.
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        // The single quote is escaped as well, so a value may go into single-quoted attributes as
        // well as double-quoted ones.
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

QString htmlPage(const QString &title, const QString &body)
{
    // %1 occurs twice, so the escaped title fills both the title element and the h1. The style is
    // inserted verbatim and the body without escaping.
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"ko\"><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width\">"
                          "<title>%1</title><style>%2</style></head>\n<body>\n<h1>%1</h1>\n%3\n</body></html>\n")
        .arg(htmlEscape(title), QString::fromLatin1(kStyle), body);
}

Reply messagePage(int status, const QString &title, const QString &message)
{
    return Reply::html(status, htmlPage(title, QStringLiteral("<p class=\"info\">%1</p>").arg(htmlEscape(message))));
}

QString moneyText(const QString &value)
{
    bool ok = false;
    // The value is trimmed first, so " 12345 " gives "12,345". A decimal, an empty text or one
    // with letters fails toLongLong and is returned untouched, spaces included.
    const qlonglong amount = value.trimmed().toLongLong(&ok);
    if (!ok)
        return value;
    // Grouping only: the C locale's digits with "," every three places.
    QLocale locale(QLocale::English);
    // The English locale inserts a group separator every three digits: 1234567 gives "1,234,567"
    // and -5000 gives "-5,000".
    return locale.toString(amount);
}

QString HtmlTable::toHtml() const
{
    QString html = QStringLiteral("<table class=\"list\"><thead><tr>");
    for (const QString &h : headers)
        html += QStringLiteral("<th>%1</th>").arg(htmlEscape(h));
    html += QStringLiteral("</tr></thead><tbody>");
    // An empty table still shows one row that spans every header column, for example colspan="5"
    // for five headers.
    if (rows.isEmpty())
        html += QStringLiteral("<tr><td class=\"empty\" colspan=\"%1\">%2</td></tr>")
                    .arg(headers.size())
                    .arg(htmlEscape(emptyText));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList &row = rows[r];
        // Rows past the end of pickValues are plain rows, so a shorter pickValues list makes only
        // the first rows clickable.
        html += r < pickValues.size()
            ? QStringLiteral("<tr class=\"pick\" data-pick=\"%1\">").arg(htmlEscape(pickValues[r]))
            : QStringLiteral("<tr>");
        for (int i = 0; i < row.size(); ++i)
            html += rightAligned.contains(i) ? QStringLiteral("<td class=\"num\">%1</td>").arg(htmlEscape(row[i]))
                                             : QStringLiteral("<td>%1</td>").arg(htmlEscape(row[i]));
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</tbody></table>");
}

} // namespace qx::web
