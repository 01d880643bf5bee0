#pragma once
// Building blocks of the Korean management pages. Every value that comes
// from the database or the request passes htmlEscape before it is written.
#include "servers/web/reply.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qx::web {

// Escapes & < > " ' so a value can stand in text and in quoted attributes.
QString htmlEscape(const QString &text);

// A complete page: title, heading, the body HTML (already escaped).
QString htmlPage(const QString &title, const QString &body);

// A page with one short message, for refusals and errors.
Reply messagePage(int status, const QString &title, const QString &message);

// "12345" -> "12,345"; anything that is not a whole number stays as it is.
QString moneyText(const QString &value);

struct HtmlTable {
    QStringList headers;
    QList<QStringList> rows;       // plain texts, escaped when rendered
    QList<int> rightAligned;       // column indexes of numbers
    QStringList pickValues;        // when set, one per row: the row is clickable and carries it as data-pick
    QString emptyText = QStringLiteral("자료가 없습니다.");

    QString toHtml() const;
};

} // namespace qx::web
