#pragma once

class QWidget;

namespace qx {

// Above this screen width a program's main window fills the screen.
inline constexpr int MaximiseAboveWidth = 1030;

// Shows a program's main window: on a screen wider than MaximiseAboveWidth
// maximised over the whole available area (also where no window manager
// maximises), else at its own size.
void showMainWindow(QWidget &window);

} // namespace qx
