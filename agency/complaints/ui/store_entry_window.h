#pragma once
#include "agency/complaints/store_entry.h"

#include <QDialog>

class QLineEdit;
class QMenu;
class QTableWidget;

namespace qx::agency {

// "상점 오더접수" (`TfrmSubAgent`): the store grid with a keyword and the
// popup item "주문접수대행" on the focused row.
class TfrmSubAgent : public QDialog {
    Q_OBJECT
public:
    TfrmSubAgent(StoreEntry &entry, QList<AgencyStore> stores, QWidget *parent = nullptr);

    void search();
    // The popup item on the focused row; nothing without one.
    void enterOnBehalf();

private:
    QLineEdit *edKeyword = nullptr;
    QTableWidget *cxGrdAddr = nullptr;
    QMenu *pmStore = nullptr;

    StoreEntry &m_entry;
    QList<AgencyStore> m_stores;
    QList<AgencyStore> m_shown;
};

} // namespace qx::agency
