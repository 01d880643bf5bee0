#pragma once
// The customer management window `TfrmMember` ("고객관리") without widgets:
// the list with its search, the edit fields of the customer being edited
// (`SelMemberUID`, -1 for a new one), save, delete, coordinates from the
// address, and the hand-over of a customer to the store order board.
#include "pos/customers/member_model.h"
#include "pos/pos_notice.h"

#include "core/session.h"
#include "core/settings.h"
#include "orderdesk/web_pages.h"

namespace qx::orderdesk {
class HttpGetter;
}

namespace qx::pos {

class MemberController : public NoticeSource {
    Q_OBJECT
public:
    MemberController(const TUSER_INFO &session, TmsDB &db, orderdesk::HttpGetter &geocoding, DeploymentSettings settings,
                     QObject *parent = nullptr);

    MemberModel &members() { return m_members; }
    // The edit fields; `uid` is `SelMemberUID`.
    const MemberRecord &form() const { return m_form; }
    int selectedRow() const { return m_selectedRow; }

    // Showing: clearForm, then loadMembers.
    void FormShow();
    // Empties the fields but the points; a new customer is being edited.
    void clearForm();
    void loadMembers();
    void setSearch(const QString &text);
    // The fields as typed; the customer being edited stays the same.
    void setForm(const MemberRecord &typed);
    // A row of the list becomes the customer being edited.
    void selectRow(int row);
    // "저장": a new customer, or the one being edited. A telephone that
    // another customer already has updates that customer when a new one is
    // entered, and is refused when it would give a second customer the same
    // number. False when nothing was stored.
    bool save();
    // "선택 삭제": the customer being edited is deleted and no longer edited.
    void deleteSelected();
    // "GPS 가져오기".
    void locate();
    // An address picked in the address window.
    void addressPicked(const orderdesk::AddressPick &pick);
    // "배달 페이지로 이동".
    void goToDelivery();

signals:
    void formChanged();
    // `DeliveryRequest` text for the store order board's quick entry.
    void deliveryRequested(const QString &text);
    // The order board is to be shown and the customer window closed.
    void boardRequested();

private:
    const TUSER_INFO &m_session;
    CustomerStore m_customers;
    orderdesk::HttpGetter &m_geocoding;
    DeploymentSettings m_settings;
    MemberModel m_members;
    MemberRecord m_form;
    int m_selectedRow = -1; // `SelMemberRow`
    QString m_search;
};

} // namespace qx::pos
