#include "reusable_window.h"

#include <QCloseEvent>
#include <QHideEvent>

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
}

} // namespace qx::orderdesk
