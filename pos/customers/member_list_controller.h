#pragma once
// The customer picker `TfrmMemberList` ("회원정보") without widgets: the
// store's customers, newest first; pressing a row chooses that customer.
#include "pos/customers/member_model.h"
#include "pos/pos_notice.h"

#include "core/session.h"

namespace qx::pos {

class MemberListController : public NoticeSource {
    Q_OBJECT
public:
    MemberListController(const TUSER_INFO &session, TmsDB &db, QObject *parent = nullptr);

    MemberModel &members() { return m_members; }
    // Showing: the list is read again and nothing is chosen yet.
    void FormShow();
    void setSearch(const QString &text);
    // Pressing a row: that customer is chosen ("고객 정보를 적용시켰습니다.").
    void choose(int row);
    std::optional<MemberRecord> chosen() const { return m_chosen; }

signals:
    void memberChosen(const qx::pos::MemberRecord &member);

private:
    void load();

    const TUSER_INFO &m_session;
    CustomerStore m_customers;
    MemberModel m_members;
    QString m_search;
    std::optional<MemberRecord> m_chosen;
};

} // namespace qx::pos
