/*
 * Finds this application's visible top-level widget with an exactly matching title and closes it.
 * findVisibleTopLevel filters by type with qobject_cast, so closeMessageBox matches only
 * QMessageBox instances. Both act on the first match only and return false when nothing matches.
 */
#include "window_closer.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace qx {

namespace {
template <typename Window>
Window *findVisibleTopLevel(const QString &title)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<Window *>(w);
        if (window && window->isVisible() && window->windowTitle() == title)
            return window;
    }
    return nullptr;
}
} // namespace

bool TopLevelWindowCloser::closeTopLevelWindow(const QString &title)
{
    QWidget *window = findVisibleTopLevel<QWidget>(title);
    if (!window)
        return false;
    window->close();
    return true;
}

bool TopLevelWindowCloser::closeMessageBox(const QString &caption)
{
    QMessageBox *box = findVisibleTopLevel<QMessageBox>(caption);
    if (!box)
        return false;
    // Closing an information box means pressing its only button.
    box->done(QMessageBox::Ok);
    return true;
}

} // namespace qx
