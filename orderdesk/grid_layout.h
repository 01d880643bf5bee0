#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace qx {
class IniFile;
}

// The column arrangement of an order board kept in two sections of the
// settings file: position → caption, and position → width.
namespace qx::orderdesk {

struct GridColumn {
    const char *caption; // UTF-8
    int width;
    bool visible;
};

struct LayoutSections {
    QString titles; // "Accept_Title", "Admin_Title"
    QString sizes;  // "Accept_Title_Size", "Admin_Title_Size"
};

struct GridLayout {
    QStringList captions; // by position
    QList<int> widths;    // by position
};

int columnIndexOf(const QList<GridColumn> &columns, const QString &caption); // -1 when none has it
GridLayout defaultGridLayout(const QList<GridColumn> &columns);
// The stored arrangement, or the default when the sizes section does not
// hold exactly one key per column or fewer than 11 captions are stored. A
// stored caption that names no column keeps the default caption of its
// position; a missing or non-numeric width keeps the default width.
GridLayout restoreGridLayout(const IniFile &ini, const LayoutSections &sections, const QList<GridColumn> &columns);
void saveGridLayout(const GridLayout &layout, IniFile &ini, const LayoutSections &sections);

} // namespace qx::orderdesk
