/*
 * Maximises a main window over its screen's available area when that area is wider than
 * MaximiseAboveWidth; otherwise shows it at its own size.
 */
#include "main_window_placement.h"

#include <QScreen>
#include <QWidget>

namespace qx {

void showMainWindow(QWidget &window)
{
    const QRect screen = window.screen()->availableGeometry();
    if (screen.width() > MaximiseAboveWidth) {
        window.setGeometry(screen);
        window.showMaximized();
    } else {
        window.show();
    }
}

} // namespace qx
