#include "pos/customers/member_list_controller.h"

#include "core/message_box.h"

namespace qx::pos {

MemberListController::MemberListController(const TUSER_INFO &session, TmsDB &db, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_db(db)
{
}

void MemberListController::FormShow()
{
    m_chosen.reset();
    load();
}

void MemberListController::setSearch(const QString &text)
{
    m_search = text;
    load();
}

void MemberListController::load()
{
    const std::optional<QList<MemberRecord>> rows = loadMembers(m_db, m_session.StoreID, m_search);
    if (!rows)
        fail(QStringLiteral("error"));
    m_members.setRows(rows.value_or(QList<MemberRecord>{}));
}

void MemberListController::choose(int row)
{
    if (row < 0 || row >= m_members.rows().size())
        return;
    m_chosen = m_members.rows()[row];
    inform(QStringLiteral("고객 정보를 적용시켰습니다."));
    emit memberChosen(*m_chosen);
}

} // namespace qx::pos
