#pragma once
#include "orderdesk/ui/reusable_window.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;

namespace qx::orderdesk {

class WaitingOrderPopup;

// The waiting-order popup `TfrmJON02`: a small stay-on-top window over its
// controller, one tab per waiting order, the order's fields read-only and the
// accept and cancel buttons. Created hidden once and reused.
class TfrmJON02 : public ReusableWindow {
    Q_OBJECT
public:
    explicit TfrmJON02(WaitingOrderPopup &controller, QWidget *owner = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void closed() override;

private:
    QTabBar *cxTabControl1;
    QLineEdit *cxEdt_Cutel;
    QLineEdit *cxEdt_Name;
    QLineEdit *cxEdt_Addr1;
    QLineEdit *cxEdt_Addr3;
    QLineEdit *cxEdt_Addr4;
    QLineEdit *cxEdt_Addr5;
    QLineEdit *cxEdt_Dis;
    QLineEdit *cxEdt_DelCharge;
    QLineEdit *cxEdt_Goods;
    QLineEdit *cxEdt_Charge;
    QLineEdit *cxEdt_Memo;
    QPushButton *btnCash;
    QPushButton *btnClose;

    void syncFromController();
    void syncTabs();
    void setShown(bool shown);

    WaitingOrderPopup &m_controller;
};

} // namespace qx::orderdesk
