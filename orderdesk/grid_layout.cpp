/*
 * Keeps an order board's column captions and widths by position. defaultGridLayout takes them from
 * the column table, restoreGridLayout overlays what the settings file holds, and saveGridLayout
 * writes positions from 0 upward into the titles and sizes sections. Stored captions are matched
 * against the table's UTF-8 captions.
 */
#include "grid_layout.h"
#include "core/settings.h"

namespace qx::orderdesk {

namespace {
constexpr int MinimumStoredTitles = 11;
}

int columnIndexOf(const QList<GridColumn> &columns, const QString &caption)
{
    for (int i = 0; i < columns.size(); ++i)
        if (caption == QString::fromUtf8(columns[i].caption))
            return i;
    return -1;
}

GridLayout defaultGridLayout(const QList<GridColumn> &columns)
{
    GridLayout layout;
    for (const GridColumn &column : columns) {
        layout.captions << QString::fromUtf8(column.caption);
        layout.widths << column.width;
    }
    return layout;
}

GridLayout restoreGridLayout(const IniFile &ini, const LayoutSections &sections, const QList<GridColumn> &columns)
{
    GridLayout layout = defaultGridLayout(columns);
    // A sizes section whose key count differs from the column count, for example 12 keys for 13
    // columns, makes the whole stored arrangement ignored, captions included.
    if (ini.keys(sections.sizes).size() != columns.size() || ini.keys(sections.titles).size() < MinimumStoredTitles)
        return layout;
    for (int position = 0; position < columns.size(); ++position) {
        // The position's number is the key in both sections, so position 3 reads key "3" for its
        // caption and for its width.
        const QString key = QString::number(position);
        const QString caption = ini.readString(sections.titles, key);
        if (columnIndexOf(columns, caption) >= 0)
            layout.captions[position] = caption;
        bool numeric = false;
        const int width = ini.readString(sections.sizes, key).toInt(&numeric);
        if (numeric)
            layout.widths[position] = width;
    }
    return layout;
}

void saveGridLayout(const GridLayout &layout, IniFile &ini, const LayoutSections &sections)
{
    QList<QPair<QString, QString>> captions;
    QList<QPair<QString, QString>> widths;
    for (int position = 0; position < layout.captions.size(); ++position) {
        const QString key = QString::number(position);
        captions.append({key, layout.captions[position]});
        // value() gives 0 for a position with no width, so every caption is saved with a width
        // even when the widths list is shorter.
        widths.append({key, QString::number(layout.widths.value(position))});
    }
    ini.writeValues(sections.titles, captions);
    ini.writeValues(sections.sizes, widths);
}

} // namespace qx::orderdesk
