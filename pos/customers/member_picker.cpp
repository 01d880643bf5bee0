/*
 * Lets a customer be chosen from the store's list, which is read through loadMembers with the
 * session's store and the current search. A pressed row is remembered and sent out through
 * memberChosen.
 */
#include "pos/customers/member_picker.h"

#include "core/message_box.h"

namespace qx::pos {

MemberPicker::MemberPicker(const TUSER_INFO &session, TmsDB &db, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_db(db)
{
}

void MemberPicker::FormShow()
{
    m_chosen.reset();
    load();
}

void MemberPicker::setSearch(const QString &text)
{
    m_search = text;
    load();
}

void MemberPicker::load()
{
    const std::optional<QList<MemberRecord>> rows = loadMembers(m_db, m_session.StoreID, m_search);
    // On a failed read the list is shown empty after the failure is reported.
    if (!rows)
        fail(QStringLiteral("error"));
    m_members.setRows(rows.value_or(QList<MemberRecord>{}));
}

void MemberPicker::choose(int row)
{
    if (row < 0 || row >= m_members.rows().size())
        return;
    // Stored before the signal, so a slot can already read the choice.
    m_chosen = m_members.rows()[row];
    inform(QStringLiteral("고객 정보를 적용시켰습니다."));
    emit memberChosen(*m_chosen);
}

} // namespace qx::pos
