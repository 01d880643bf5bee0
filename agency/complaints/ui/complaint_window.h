#pragma once
#include "agency/complaints/rider_complaints.h"

#include <QDialog>
#include <functional>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qx::agency {

class RiderFind;

// "기사 민원 관리" (`TfrmRiderComplaint`): the complaint list with its search
// boxes, the rider search, entry and deletion.
class TfrmRiderComplaint : public QDialog {
    Q_OBJECT
public:
    TfrmRiderComplaint(RiderComplaints &complaints, RiderFind &finder, QWidget *parent = nullptr);

    void search();
    void findRider();
    void enterComplaint();
    void deleteComplaint();

private:
    QDateEdit *dtSDate = nullptr;
    QDateEdit *dtEDate = nullptr;
    QLineEdit *edRiderId = nullptr;
    QLineEdit *edRiderName = nullptr;
    QLineEdit *edMemo = nullptr;
    QTableWidget *ngComplaintList = nullptr;

    void fillGrid();

    RiderComplaints &m_complaints;
    RiderFind &m_finder;
};

} // namespace qx::agency
