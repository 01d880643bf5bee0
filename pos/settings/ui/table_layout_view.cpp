/*
 * Implements the draggable table panels and the floor canvas that holds them. A panel records
 * where the left button grabbed it, follows the mouse while grabbed (clamped to non-negative
 * coordinates), and on release emits `dropped(index, pos())`, which the canvas forwards unchanged
 * as its own signal. Positions are reported only at release, never during the drag.
 * `showPositions` brings the number of panels in line with the list, moves each panel, and grows
 * the canvas to cover them.
 */
#include "pos/settings/ui/table_layout_view.h"

#include "pos/settings/table_set_controller.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace qx::pos {

TablePanel::TablePanel(int index, QWidget *parent)
    : QFrame(parent)
    , m_index(index)
{
    // The same `TableSize` is added to each position in `showPositions` when the canvas extent is
    // computed.
    setFixedSize(TableSetController::TableSize);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xD5, 0xEC, 0xFF));
    setPalette(p);
    setFrameShape(QFrame::Box);
    auto *caption = new QLabel(QString::number(index + 1), this);
    QFont font = caption->font();
    font.setPointSize(20);
    caption->setFont(font);
    caption->setAlignment(Qt::AlignCenter);
    // Without this the label would take the presses and the panel could not be dragged by its
    // number.
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    setCursor(Qt::SizeAllCursor);
}

void TablePanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Grab offset in panel coordinates; it stays empty unless the left button was pressed, so
    // `mouseMoveEvent` ignores hover moves.
    m_grab = event->position().toPoint();
    // Draws the dragged panel above any sibling it overlaps.
    raise();
}

void TablePanel::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_grab)
        return;
    // Grabbed at (10,5) with the mouse at (200,100) in the parent gives top-left (190,95); only
    // the left and top edges are clamped at 0.
    const QPoint topLeft = mapToParent(event->position().toPoint()) - *m_grab;
    move(std::max(0, topLeft.x()), std::max(0, topLeft.y()));
}

void TablePanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_grab || event->button() != Qt::LeftButton)
        return;
    // Applies the release point first, so `pos()` in the signal is the final spot.
    mouseMoveEvent(event);
    m_grab.reset();
    emit dropped(m_index, pos());
}

TableLayoutView::TableLayoutView(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(800, 500);
}

void TableLayoutView::showPositions(const QList<QPoint> &positions)
{
    // Surplus panels are removed from the end, so panel i keeps index i and its caption i+1.
    while (m_panels.size() > positions.size())
        delete m_panels.takeLast();
    while (m_panels.size() < positions.size()) {
        auto *panel = new TablePanel(int(m_panels.size()), this);
        connect(panel, &TablePanel::dropped, this, &TableLayoutView::dropped);
        panel->show();
        m_panels << panel;
    }
    QSize extent = minimumSize();
    for (int i = 0; i < positions.size(); ++i) {
        m_panels[i]->move(positions[i]);
        // The extent covers each panel plus an 8-pixel margin and never falls below the 800×500
        // minimum.
        extent = extent.expandedTo(QSize(positions[i].x(), positions[i].y()) + TableSetController::TableSize + QSize(8, 8));
    }
    resize(extent);
}

} // namespace qx::pos
