#pragma once
// `TfrmSetOrder` (caption "주문"): category buttons, item tiles, the price
// kinds, the order grid with its options and amount footer, and the action
// buttons. A thin view over OrderController.
#include "pos/order/order_controller.h"
#include "pos/ui/notice_boxes.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace qx::pos {

class TfrmSetOrder : public QWidget {
    Q_OBJECT
public:
    TfrmSetOrder(const TUSER_INFO &session, TmsDB &db, PosDevices *devices, MemberPicker *picker,
                 QWidget *parent = nullptr);

    OrderController &controller() { return m_order; }
    // Opens the order of a table or a delivery and shows the window.
    void OrderView(const OrderTarget &target);

    QList<QPushButton *> tiles() const { return m_tiles; }
    QTableWidget *grid() const { return ngOrderList; }
    // "합계", count, unit price and amount sums as shown under the grid.
    QStringList footerTexts() const;
    QPushButton *button(const QString &caption) const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildPriceKinds();
    QWidget *buildOptions();
    QWidget *buildActions();
    void showCategories();
    void showTiles();
    void paintTiles();
    void showLines();
    void showPriceKind();
    void showStatus();
    void showTerminalWait();
    void showPreview(const PrintedDocument &receipt);

    BoxConfirmer m_confirmer;
    OrderController m_order;
    QVBoxLayout *m_categoryColumn = nullptr;
    QList<QPushButton *> btnCategory;
    QWidget *m_tileArea = nullptr;
    QList<QPushButton *> m_tiles;
    QPushButton *m_priceKinds[3] = {};
    QLabel *lbMemberInfo = nullptr;
    QTableWidget *ngOrderList = nullptr;
    QLabel *m_footer[4] = {};
    QLabel *bsSkinStatusPanel2 = nullptr;
    QList<QPushButton *> m_buttons;
};

} // namespace qx::pos
