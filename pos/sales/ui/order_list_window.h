#pragma once
// `TfrmOrderList` ("매출관리"): a thin view over SalesListController. The
// payments of the chosen days on the left, with a "취소" button in each
// "1차 결제" cell, the lines of the chosen payment on the right, each grid
// with its footer of sums.
#include "pos/sales/sales_list_controller.h"
#include "pos/ui/notice_boxes.h"

#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLabel;
class QTableView;

namespace qx::pos {

class TfrmOrderList : public QWidget {
    Q_OBJECT
public:
    TfrmOrderList(const TUSER_INFO &session, TmsDB &db, PosDevices *devices, QWidget *parent = nullptr);

    SalesListController &controller() { return m_controller; }
    QTableView *saleGrid() const { return ngSaleList; }
    QTableView *lineGrid() const { return ngOrderList; }
    // The cell's "취소" button, for the views and tests that follow.
    static QRect cancelButtonRect(const QRect &cell);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildTopBar();
    void search();
    void showRange();
    void showTotals();

    BoxConfirmer m_confirmer;
    SalesListController m_controller;
    QDateEdit *edSdate = nullptr;
    QDateEdit *edEdate = nullptr;
    QCheckBox *chkExcludeCancelled = nullptr;
    QTableView *ngSaleList = nullptr;
    QTableView *ngOrderList = nullptr;
    QLabel *m_saleFooter = nullptr;
    QLabel *m_lineFooter = nullptr;
};

} // namespace qx::pos
