#pragma once
// The frames of the point of sale's main window: a dining table
// (`TframeTable`) and an open delivery in the strip (`TframeDTable`).
#include "pos/room/pos_main_controller.h"

#include <QFrame>


namespace qx::pos {

inline constexpr QRgb FrameColour = 0xD5ECFF;
inline constexpr QRgb SelectedColour = 0xFF8F53;

// Painted rather than built from child widgets: a floor holds dozens of
// frames and every one is redrawn at each reload.
class TframeTable : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize FrameSize{193, 137};

    explicit TframeTable(int position, QWidget *parent = nullptr);
    void display(const DiningTable &table);
    void setSelected(bool selected);
    int position() const { return m_position; }
    bool selected() const { return m_selected; }
    // What the frame shows (`ngMenuList`, `lbDateTime`).
    const QList<TableLine> &lines() const { return m_lines; }
    QString dateText() const { return m_dateText; }

signals:
    void pressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_position;
    bool m_selected = false;
    QList<TableLine> m_lines;
    QString m_dateText;
    qint64 m_total = 0;
};

class TframeDTable : public QFrame {
    Q_OBJECT
public:
    static constexpr QSize FrameSize{150, 100};

    TframeDTable(int index, const DeliveryFrame &delivery, QWidget *parent = nullptr);

signals:
    void pressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// Whole won with thousands separators: 12000 as "12,000".
QString moneyText(qint64 won);

} // namespace qx::pos
