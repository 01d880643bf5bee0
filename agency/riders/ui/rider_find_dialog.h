#pragma once
#include "agency/riders/rider_find.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qx::agency {

// The rider search "기사검색" (`TfrmRiderFind`), shown modally; after "확인"
// the caller reads `id()` and `name()` of the last clicked row.
class TfrmRiderFind : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRiderFind(RiderFind &finder, QWidget *parent = nullptr);

    QString id() const { return m_finder.id(); }
    QString name() const { return m_finder.name(); }
    void search();

private:
    QLineEdit *edKeyword = nullptr;
    QPushButton *btnSearch = nullptr;
    QPushButton *btnOk = nullptr;
    QTableWidget *ngRiderList = nullptr;

    RiderFind &m_finder;
    QList<FoundRider> m_rows;
};

} // namespace qx::agency
