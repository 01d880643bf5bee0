/*
 * Declares the POS settings window, which holds a menu tab, a table-layout tab and an "other" tab,
 * each backed by its own controller member. Members are constructed in declaration order, so
 * `m_confirmer` exists before the three controllers and the controllers exist before any widget
 * pointer is filled in. Widget pointers start as null and are set while the tabs are built.
 * `m_filling` separates programmatic writes into the fields from user edits.
 */
#pragma once
// `TfrmPosSet` ("POS 설정"): the menu, the table layout of both floors and
// the devices. A thin view over one controller per tab.
#include "pos/settings/device_set_controller.h"
#include "pos/settings/menu_set_controller.h"
#include "pos/settings/table_set_controller.h"
#include "pos/ui/notice_boxes.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace qx::pos {

class TableLayoutView;

class TfrmPosSet : public QWidget {
    Q_OBJECT
public:
    // Zero-based index into `pages()` of the third tab.
    static constexpr int OtherSettingsTab = 2;

    TfrmPosSet(const TUSER_INFO &session, TmsDB &db, QWidget *parent = nullptr);

    QTabWidget *pages() const { return m_pages; }
    // `floor` counts from 1, so floor 1 is `m_floorViews[0]`; nothing checks the range, so it must
    // lie in 1..`TableSetController::FloorCount`.
    TableLayoutView *floorView(int floor) const { return m_floorViews[floor - 1]; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildMenuTab();
    QWidget *buildCategoryGroup();
    QWidget *buildItemGroup();
    QWidget *buildTablesTab();
    QWidget *buildFloorPage(int floor);
    QWidget *buildOtherTab();
    void showCategories();
    void showItems();
    void showEditor();
    void takeEditor();
    void showStoreSet();
    void takeStoreSet();

    BoxConfirmer m_confirmer;
    MenuSetController m_menu;
    TableSetController m_tables;
    DeviceSetController m_devices;
    QTabWidget *m_pages = nullptr;
    QLineEdit *edCategory = nullptr;
    QTableWidget *ngLcode = nullptr;
    QComboBox *cbCategory = nullptr;
    QLineEdit *edPname = nullptr;
    // Six price spin boxes, all null until the item group is built.
    QSpinBox *m_prices[6] = {};
    QButtonGroup *m_setMenu = nullptr;
    QCheckBox *m_service = nullptr;
    QCheckBox *m_coupon = nullptr;
    QCheckBox *m_tax = nullptr;
    QSpinBox *edPointRate = nullptr;
    QTableWidget *ngProduct = nullptr;
    QLabel *lbInfo = nullptr;
    // One canvas per floor, sized by the controller's floor count and indexed by `floorView`.
    TableLayoutView *m_floorViews[TableSetController::FloorCount] = {};
    // The three device arrays are parallel: slot i of used, port and rate all describe the same
    // device.
    QCheckBox *m_deviceUsed[3] = {};
    QComboBox *m_devicePort[3] = {};
    QComboBox *m_deviceRate[3] = {};
    QCheckBox *m_callPrint = nullptr;
    QCheckBox *m_autoSms = nullptr;
    QCheckBox *m_dualMonitor = nullptr;
    bool m_filling = false; // set while the view writes the controller's values into the fields
};

} // namespace qx::pos
