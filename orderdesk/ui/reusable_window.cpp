#include "reusable_window.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QScreen>

namespace qx::orderdesk {

ReusableWindow::ReusableWindow(QWidget *owner, Qt::WindowFlags flags)
    : QWidget(owner, flags)
{
}

void ReusableWindow::closeForGood()
{
    m_closingForGood = true;
    setAttribute(Qt::WA_DeleteOnClose);
    close();
}

void ReusableWindow::closeEvent(QCloseEvent *event)
{
    if (!m_closingForGood) {
        event->ignore();
        hide();
    }
    closed();
}

void ReusableWindow::showPlaced()
{
    if (m_lastPosition) {
        move(*m_lastPosition);
    } else {
        if (!testAttribute(Qt::WA_Resized))
            adjustSize(); // its real size, so that the centre is right
        centreOnOwner();
    }
    show();
    keepOnOwnersScreen(); // its frame is known once shown
    raise();
}

void ReusableWindow::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous())
        m_lastPosition = pos();
    QWidget::hideEvent(event);
}

void ReusableWindow::centreOnOwner()
{
    if (!parentWidget())
        return;
    const QRect frame = parentWidget()->window()->frameGeometry();
    move(frame.center() - QPoint(width() / 2, height() / 2));
    keepOnOwnersScreen();
}

// Centred on an owner near an edge, or on one larger than the screen, the
// window's lower part and its buttons would be out of reach.
void ReusableWindow::keepOnOwnersScreen()
{
    const QWidget *owner = parentWidget() ? parentWidget()->window() : this;
    const QScreen *screen = owner->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = frameGeometry();
    const QPoint topLeft(qMax(available.left(), qMin(frame.left(), available.right() + 1 - frame.width())),
                         qMax(available.top(), qMin(frame.top(), available.bottom() + 1 - frame.height())));
    if (topLeft != frame.topLeft())
        move(topLeft);
}

} // namespace qx::orderdesk
