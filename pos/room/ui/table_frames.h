#pragma once
// The frames of the point of sale's main window: a dining table
// (`TframeTable`) and an open delivery in the strip (`TframeDTable`).
#include "pos/room/pos_main_controller.h"

#include <QFrame>

class QLabel;
class QTableWidget;

namespace qx::pos {

inline constexpr QRgb FrameColour = 0xD5ECFF;
inline constexpr QRgb SelectedColour = 0xFF8F53;

class TframeTable : public QFrame {
    Q_OBJECT
public:
    static constexpr QSize FrameSize{193, 137};

    explicit TframeTable(int position, QWidget *parent = nullptr);
    void display(const DiningTable &table);
    void setSelected(bool selected);
    int position() const { return m_position; }

signals:
    void pressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_position;
    QLabel *lbTableNo;
    QTableWidget *ngMenuList;
    QLabel *lbDateTime;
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
