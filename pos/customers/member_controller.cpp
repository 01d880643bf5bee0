/*
 * Runs the customer management window's logic: a list of the store's customers, and an edit form
 * whose `uid` says which customer is being edited (-1 for a new one). The view pushes typed text
 * in with setForm, then calls save, locate or goToDelivery. The controller signals formChanged so
 * that the view redraws the fields. Reads and writes go through CustomerStore, failures are
 * reported through NoticeSource, and coordinates come from orderdesk::locateAddress.
 */
#include "pos/customers/member_controller.h"

#include "orderdesk/geocoding.h"

namespace qx::pos {

namespace {

// Trims every text field before saving; uid and points are left as they are.
MemberRecord trimmed(MemberRecord member)
{
    for (QString *field : {&member.tel, &member.name, &member.addr1, &member.addr2, &member.zipcode, &member.lat, &member.lon})
        *field = field->trimmed();
    return member;
}

} // namespace

MemberController::MemberController(const TUSER_INFO &session, TmsDB &db, orderdesk::HttpGetter &geocoding,
                                   DeploymentSettings settings, QObject *parent)
    : NoticeSource(parent)
    , m_session(session)
    , m_customers(db, session.StoreID)
    , m_geocoding(geocoding)
    , m_settings(std::move(settings))
{
}

void MemberController::FormShow()
{
    clearForm();
    loadMembers();
}

void MemberController::clearForm()
{
    // Only the points survive clearing; uid -1 means the next save makes a new customer.
    m_form = MemberRecord{-1, {}, {}, {}, {}, {}, {}, {}, m_form.point};
    m_selectedRow = -1;
    emit formChanged();
}

void MemberController::loadMembers()
{
    // A failed read is reported and the list is shown empty.
    const PosResult<QList<MemberRecord>> rows = m_customers.members(m_search);
    if (!rows)
        failed(QStringLiteral("TfrmMember.DataLoad"), rows.cause(), ReadFailedText);
    m_members.setRows(rows.valueOr({}));
    // The selection follows the edited customer's uid, wherever MemberModel::rowOf finds it in the
    // reloaded list.
    m_selectedRow = m_members.rowOf(m_form.uid);
}

void MemberController::setSearch(const QString &text)
{
    m_search = text;
    loadMembers();
}

void MemberController::setForm(const MemberRecord &typed)
{
    const qint64 uid = m_form.uid;
    // The typed record cannot change which customer is edited; its uid is replaced by the one
    // already held.
    m_form = typed;
    m_form.uid = uid;
}

void MemberController::selectRow(int row)
{
    // Out-of-range rows, such as a click that lands after a reload has shortened the list, are
    // ignored.
    if (row < 0 || row >= m_members.rows().size())
        return;
    m_selectedRow = row;
    m_form = m_members.rows()[row];
    emit formChanged();
}

bool MemberController::save()
{
    MemberRecord member = trimmed(m_form);
    // The telephone is the customer's key for every lookup.
    if (member.tel.isEmpty()) {
        tell(QStringLiteral("전화번호를 입력하세요."));
        return false;
    }
    // Both reads run before either is checked; if one fails, the cause reported is the one from
    // the read that failed.
    const PosResult<QList<MemberRecord>> sameTel = m_customers.withTel(member.tel);
    const PosResult<bool> stored = member.uid > 0 ? m_customers.isStored(member.uid) : PosResult<bool>(false);
    if (!sameTel || !stored) {
        failed(QStringLiteral("TfrmMember.save"), sameTel ? stored.cause() : sameTel.cause(), ReadFailedText);
        return false;
    }
    if (member.uid > 0 && !*stored) {
        // Deleted meanwhile (here or at another station): nothing left to change.
        tell(QStringLiteral("삭제된 고객입니다."));
        clearForm();
        loadMembers();
        return false;
    }
    // Customers with the same telephone, not counting the one being saved. For example, when
    // editing uid 7 while uid 3 has the same telephone, the list is [3] and the save is refused.
    QList<MemberRecord> others = *sameTel;
    others.removeIf([&member](const MemberRecord &customer) { return customer.uid == member.uid; });
    if (member.uid > 0 && !others.isEmpty()) {
        tell(QStringLiteral("이미 등록된 전화번호입니다."));
        return false;
    }
    if (member.uid <= 0 && !others.isEmpty()) {
        // A new entry of a known telephone is that customer again: its
        // details are updated and the points it has earned are kept.
        member.uid = others.first().uid;
        member.point = others.first().point;
    }
    const PosWrite saved = member.uid > 0 ? m_customers.update(member) : written(m_customers.add(member));
    if (!saved) {
        failed(QStringLiteral("TfrmMember.save"), saved.cause(), WriteFailedText);
        return false;
    }
    // The fields stay as typed, but the form no longer points at a stored customer, so saving
    // again goes through the new-customer path.
    m_form.uid = -1;
    loadMembers();
    emit formChanged();
    tell(QStringLiteral("입력되었습니다."));
    return true;
}

void MemberController::deleteSelected()
{
    // A new customer that was never stored has nothing to delete.
    if (m_form.uid <= 0)
        return;
    if (const PosWrite removed = m_customers.remove(m_form.uid); !removed) {
        failed(QStringLiteral("TfrmMember.deleteSelected"), removed.cause(), WriteFailedText);
        return;
    }
    clearForm();
    loadMembers();
}

void MemberController::locate()
{
    // Uses the land-lot field as the form last received it, so the view must call setForm first.
    const orderdesk::AddressLocation located =
        orderdesk::locateAddress(m_geocoding, m_settings, m_form.addr1, QStringLiteral("TfrmMember.GPS"));
    // On failure the notice carries the problem from the geocoder, and the coordinates already in
    // the form are kept.
    if (!located.coordinates) {
        emit notice(PosNotice{located.problemKind, located.problem, {}});
        return;
    }
    m_form.lat = located.coordinates->latitude;
    m_form.lon = located.coordinates->longitude;
    emit formChanged();
}

void MemberController::addressPicked(const orderdesk::AddressPick &pick)
{
    m_form.addr1 = pick.address;
    m_form.addr2 = pick.detail.value_or(QString());
    emit formChanged();
}

void MemberController::goToDelivery()
{
    // A delivery request goes out only when there is an address, as "tel|addr1|addr2|lat,lon|0".
    // For example: "1234|Main St|2F|37.5,127.0|0".
    if (!m_form.addr1.trimmed().isEmpty())
        emit deliveryRequested(QStringList{m_form.tel, m_form.addr1, m_form.addr2, m_form.lat + QLatin1Char(',') + m_form.lon,
                                           QStringLiteral("0")}
                                   .join(QLatin1Char('|')));
    // The board is asked for even when there was no address to hand over.
    emit boardRequested();
}

} // namespace qx::pos
