#pragma once
// The order window's customer picker: the store's `TfrmMemberList`, then,
// for a customer with points, how many of them to spend on this order.
#include "pos/order/member_picker.h"

#include "core/session.h"

#include <QPointer>
#include <QWidget>

namespace qx::pos {

class TmsDB;

class MemberListChooser final : public MemberPicker {
public:
    MemberListChooser(const TUSER_INFO &session, TmsDB &db, QWidget *dialogParent);
    std::optional<MemberChoice> pick() override;

private:
    const TUSER_INFO &m_session;
    TmsDB &m_db;
    QPointer<QWidget> m_dialogParent;
};

} // namespace qx::pos
