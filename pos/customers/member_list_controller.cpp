/*
 * Runs the customer picker's logic: loads the store's customers through CustomerStore, reloads
 * them whenever the search changes, and remembers the row that was pressed. A view reads chosen()
 * after the memberChosen signal.
 */
#include "pos/customers/member_list_controller.h"


namespace qx::pos {

MemberListController::MemberListController(const TUSER_INFO &session, TmsDB &db, QObject *parent)
    : NoticeSource(parent)
    , m_session(session)
    , m_customers(db, session.StoreID)
{
}

void MemberListController::FormShow()
{
    m_chosen.reset();
    // Each showing drops the previous choice, so chosen() only ever reports a choice made in this
    // showing.
    load();
}

void MemberListController::setSearch(const QString &text)
{
    m_search = text;
    load();
}

void MemberListController::load()
{
    const PosResult<QList<MemberRecord>> rows = m_customers.members(m_search);
    // A failed read is reported and an empty list is shown.
    if (!rows)
        failed(QStringLiteral("TfrmMemberList.load"), rows.cause(), ReadFailedText);
    m_members.setRows(rows.valueOr({}));
}

void MemberListController::choose(int row)
{
    if (row < 0 || row >= m_members.rows().size())
        return;
    // The choice is stored before the signal is emitted, so a slot that ends the dialog can
    // already read chosen().
    m_chosen = m_members.rows()[row];
    tell(QStringLiteral("고객 정보를 적용시켰습니다."));
    emit memberChosen(*m_chosen);
}

} // namespace qx::pos
