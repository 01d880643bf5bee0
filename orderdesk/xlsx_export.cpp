/*
 * Writes a header row and data rows of text cells to a new .xlsx file through libxlsxwriter and
 * reports any failure as text. Every cell is written as a string, so numbers in the grid arrive in
 * the sheet as text.
 */
#include "xlsx_export.h"

#include <xlsxwriter.h>

namespace qx::orderdesk {

namespace {

// A null format writes the cells with the workbook's default style.
void writeRow(lxw_worksheet *sheet, lxw_row_t row, const QStringList &cells, lxw_format *format)
{
    for (int column = 0; column < cells.size(); ++column)
        worksheet_write_string(sheet, row, lxw_col_t(column), cells[column].toUtf8().constData(), format);
}

} // namespace

QString exportXlsx(const QString &path, const QString &sheetName, const QStringList &header,
                   const QList<QStringList> &rows)
{
    lxw_workbook *workbook = workbook_new(path.toUtf8().constData());
    if (!workbook)
        return QStringLiteral("cannot create %1").arg(path);
    // Worksheet names in Excel are limited to 31 characters, so longer names are cut to that
    // length.
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, sheetName.left(31).toUtf8().constData());
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);
    writeRow(sheet, 0, header, bold);
    for (int i = 0; i < rows.size(); ++i)
        writeRow(sheet, lxw_row_t(i + 1), rows[i], nullptr);
    // Closing the workbook is what writes the file to disk, so most write errors only show up
    // here.
    const lxw_error result = workbook_close(workbook);
    return result == LXW_NO_ERROR ? QString() : QString::fromUtf8(lxw_strerror(result));
}

} // namespace qx::orderdesk
