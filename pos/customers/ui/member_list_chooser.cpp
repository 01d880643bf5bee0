/*
 * Asks the store's customer picker dialog for a customer, turns that customer into an order's
 * delivery target, and, if the customer has points, asks how many of them to spend. Nothing is
 * returned when the dialog closes without a choice.
 */
#include "pos/customers/ui/member_list_chooser.h"

#include "pos/customers/ui/member_list_window.h"

#include <QInputDialog>
#include <algorithm>
#include <limits>

namespace qx::pos {

MemberListChooser::MemberListChooser(const TUSER_INFO &session, TmsDB &db, QWidget *dialogParent)
    : m_session(session), m_db(db), m_dialogParent(dialogParent)
{
}

std::optional<MemberChoice> MemberListChooser::pick()
{
    const std::optional<MemberRecord> member = TfrmMemberList::pickCustomer(m_session, m_db, m_dialogParent);
    if (!member)
        return std::nullopt;
    // Points to spend start at 0, so a customer with no points spends none without being asked.
    MemberChoice choice{{member->tel, member->addr1, member->addr2, member->lat, member->lon}, 0};
    if (member->point > 0) {
        // The order window caps the points again by the open total.
        const int most = int(std::min<qint64>(member->point, std::numeric_limits<int>::max()));
        // The range is 0 to the balance, starting at 0; cancelling the dialog returns that
        // starting 0.
        choice.redeemPoints = QInputDialog::getInt(m_dialogParent, QStringLiteral("포인트 사용"),
                                                   QStringLiteral("사용할 포인트 (보유 %1점)").arg(most), 0, 0, most);
    }
    return choice;
}

} // namespace qx::pos
