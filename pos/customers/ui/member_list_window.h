#pragma once
// `TfrmMemberList` ("회원정보"): the order window's customer picker, a thin
// view over MemberListController. pickCustomer() is the way to ask for a customer.
#include "pos/customers/member_list_controller.h"

#include <QDialog>

class QTableView;

namespace qx::pos {

class TfrmMemberList : public QDialog {
    Q_OBJECT
public:
    TfrmMemberList(const TUSER_INFO &session, TmsDB &db, QWidget *parent = nullptr);

    // Shows the picker modally: the customer pressed, or nothing when the
    // picker was closed without a choice.
    static std::optional<MemberRecord> pickCustomer(const TUSER_INFO &session, TmsDB &db, QWidget *parent = nullptr);

    MemberListController &picker() { return m_picker; }
    QTableView *grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    MemberListController m_picker;
    QTableView *m_grid = nullptr;
};

} // namespace qx::pos
