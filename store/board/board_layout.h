#pragma once
#include "orderdesk/grid_layout.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qx {
class IniFile;
}

// The 26 bands of the store's order board: captions, default widths and
// visibility, and the rules that save and restore a user's arrangement in
// the sections "Accept_Title" and "Accept_Title_Size".
namespace qx::store {

using Band = orderdesk::GridColumn;

inline constexpr int BandCount = 26;
const QList<Band> &boardBands();
int bandIndexOf(const QString &caption); // -1 when no band has it

using BandLayout = orderdesk::GridLayout;

BandLayout defaultLayout();
// The stored arrangement, or the default when the sizes are not exactly 26
// entries or fewer than 11 captions are stored. A stored caption that names
// no band takes the default caption of its position; a missing or
// non-numeric width takes the default width.
BandLayout restoreLayout(const IniFile &ini);
void saveLayout(const BandLayout &layout, IniFile &ini);

} // namespace qx::store
