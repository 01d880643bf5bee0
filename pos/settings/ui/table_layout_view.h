#pragma once
// One floor's tables in the settings, each a panel the owner drags to its place.
#include <QFrame>
#include <QList>
#include <QPoint>

#include <optional>

namespace qx::pos {

class TablePanel : public QFrame {
    Q_OBJECT
public:
    TablePanel(int index, QWidget *parent);
    int index() const { return m_index; }

signals:
    // The panel was dropped with its top-left corner at `topLeft` of its floor.
    void dropped(int index, QPoint topLeft);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_index;
    std::optional<QPoint> m_grab; // where in the panel the mouse holds it
};

// The canvas of a floor: one panel per position, rebuilt from the positions.
class TableLayoutView : public QWidget {
    Q_OBJECT
public:
    explicit TableLayoutView(QWidget *parent = nullptr);
    void showPositions(const QList<QPoint> &positions);
    QList<TablePanel *> panels() const { return m_panels; }

signals:
    void dropped(int index, QPoint topLeft);

private:
    QList<TablePanel *> m_panels;
};

} // namespace qx::pos
