#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace qx::orderdesk {

// Writes a grid to a real .xlsx workbook: one bold header row, then the rows
// as shown. Returns an error text, empty on success.
QString exportXlsx(const QString &path, const QString &sheetName, const QStringList &header,
                   const QList<QStringList> &rows);

} // namespace qx::orderdesk
