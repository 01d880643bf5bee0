#pragma once
// `TfrmPOSMain`: the two floors of tables, the table options, the strip of
// open deliveries, the customer quick entry and the day closing. A thin
// view over PosMainController.
#include "pos/order/ui/customer_display_window.h"
#include "pos/order/ui/order_window.h"
#include "pos/room/pos_main_controller.h"
#include "pos/ui/notice_boxes.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QHBoxLayout;
class QScreen;

namespace qx::orderdesk {
class TfrmDaumZipcode;
}

namespace qx::pos {

class MemberPicker;
class PosDevices;
class TframeTable;
class TframeDTable;

class TfrmPOSMain : public QWidget {
    Q_OBJECT
public:
    TfrmPOSMain(const TUSER_INFO &session, TmsDB &db, orderdesk::HttpGetter &geocoding, const DeploymentSettings &settings,
                QWidget *parent = nullptr);
    ~TfrmPOSMain() override;

    PosMainController &controller() { return m_room; }
    // The frame of a dining table, for the views and tests that follow.
    TframeTable *tableFrame(int floor, int position) const;
    QList<TframeDTable *> deliveryFrames() const { return m_deliveryFrames; }

    // The card terminal and printer, and the customer picker, for the order
    // window; either may be absent. Set before the first table is opened.
    void setDevices(PosDevices *devices);
    void setMemberPicker(MemberPicker *picker) { m_memberPicker = picker; }
    TfrmSetOrder *orderWindow() const { return frmSetOrder; }
    TfrmScreen2OrderList *customerOrderDisplay() const { return m_customerOrder; }
    TfrmScreen2Main *customerGreeting() const { return m_greeting; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildFloors();
    QWidget *buildTableOptions();
    QWidget *buildQuickEntry();
    void showTables(int floor);
    void showDeliveries();
    void showSelection();
    void showMode();
    void showMemberForm();
    void takeMemberForm();
    void openAddressSearch();
    void tickClock();
    void OrderView(const OrderTarget &target);
    void orderClosed(const OrderTarget &target);
    bool dualMonitor();
    QScreen *customerScreen();
    void showGreeting();

    BoxConfirmer m_confirmer;
    PosMainController m_room;
    DeploymentSettings m_settings;
    bool m_shown = false;
    QTabWidget *m_floors = nullptr;
    QWidget *m_floorCanvas[PosMainController::FloorCount] = {};
    QList<TframeTable *> m_tableFrames[PosMainController::FloorCount];
    QHBoxLayout *m_deliveryStrip = nullptr;
    QList<TframeDTable *> m_deliveryFrames;
    QPushButton *btnMoveTable = nullptr;
    QPushButton *btnSumTable = nullptr;
    QLineEdit *edAddr1 = nullptr;
    QLineEdit *edAddr2 = nullptr;
    QLineEdit *edTel = nullptr;
    QLineEdit *edName = nullptr;
    QLabel *shpMemberGPSStatus = nullptr;
    QLabel *m_clock = nullptr;
    QLabel *RzStatusPane2 = nullptr; // card-terminal results
    QTimer m_clockTimer;
    QPointer<orderdesk::TfrmDaumZipcode> m_addressFinder;
    TmsDB &m_db;
    const TUSER_INFO &m_session;
    QPointer<PosDevices> m_devices;
    MemberPicker *m_memberPicker = nullptr;
    QPointer<TfrmSetOrder> frmSetOrder;
    QPointer<TfrmScreen2OrderList> m_customerOrder;
    QPointer<TfrmScreen2Main> m_greeting;
};

} // namespace qx::pos
