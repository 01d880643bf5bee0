/*
 * Drives the dining room and the delivery strip without widgets, keeping the per-floor table
 * lists, the delivery frames, the selection, the move or merge mode and the quick-entry member
 * form as controller state. Rows come in through the order, customer and table stores, are shaped
 * into DiningTable and DeliveryFrame values, and the view learns of each change only through the
 * emitted signals. FormShow must run first: it resets the selection and the pending move, and
 * fills both floors and the strip that later presses read. A store failure goes to failed with a
 * log tag and a read or write text, after which the method either stops or carries on with what it
 * has.
 */
#include "pos/room/pos_main_controller.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/money.h"

#include <algorithm>

namespace qx::pos {

QString frameTimeText()
{
    // A 24-hour clock to the minute, read through clock() rather than the system time.
    return clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The session, geocoder and confirmer are kept by reference and must outlive the controller; the
// three stores are built on the session's StoreID.
PosMainController::PosMainController(const TUSER_INFO &session, TmsDB &db, orderdesk::HttpGetter &geocoding,
                                     DeploymentSettings settings, PosConfirmer &confirmer, QObject *parent)
    : NoticeSource(parent)
    , m_session(session)
    , m_orders(db, session.StoreID)
    , m_customers(db, session.StoreID)
    , m_tableStore(db, session.StoreID)
    , m_geocoding(geocoding)
    , m_settings(std::move(settings))
    , m_confirmer(confirmer)
{
}

void PosMainController::FormShow()
{
    // A fresh show starts on floor 1 with nothing selected (-1 marks no table) and no pending move
    // source.
    m_currentFloor = 1;
    m_currentTable = -1;
    m_currentIsDelivery = false;
    resetMove();
    // Each floor's rows come with their open lines and totals.
    for (int floor = 1; floor <= FloorCount; ++floor)
        loadFloor(floor);
    loadDeliveries();
}

const QList<DiningTable> &PosMainController::tables(int floor) const
{
    // Clamps the floor, so tables(0) gives floor 1 and tables(5) gives floor 2 instead of indexing
    // past the array.
    return m_tables[std::clamp(floor, 1, FloorCount) - 1];
}

void PosMainController::loadFloor(int floor)
{
    // Indexed by floor - 1 without clamping, so floor must already lie in 1..FloorCount.
    QList<DiningTable> &tables = m_tables[floor - 1];
    // Cleared before the read, so a failed read leaves the floor with no frames rather than stale
    // ones.
    tables.clear();
    const PosResult<QList<QPoint>> places = m_tableStore.places(floor);
    if (!places) {
        failed(QStringLiteral("TfrmPOSMain.SetTableInfo"), places.cause(), ReadFailedText);
        return;
    }
    const QString now = frameTimeText();
    for (const QPoint &place : *places) {
        DiningTable table;
        table.floor = floor;
        // A frame's position is its index in the order the places came back; open lines address
        // frames by this index.
        table.position = int(tables.size());
        table.top = place.y();
        table.left = place.x();
        // Placeholder label until loadOpenLines gives a frame with lines the time of its first
        // line.
        table.dateText = now;
        tables << table;
    }
    loadOpenLines(floor);
}

// One select for the whole floor instead of one per frame: the lines are
// dealt out to the frames by position.
void PosMainController::loadOpenLines(int floor)
{
    QList<DiningTable> &tables = m_tables[floor - 1];
    // A floor without frames skips the select, since no line could be dealt out.
    if (tables.isEmpty())
        return;
    const PosResult<QList<OrderLine>> lines = m_orders.openDiningLines(floor);
    if (!lines) {
        failed(QStringLiteral("TfrmPOSMain.loadOpenLines"), lines.cause(), ReadFailedText);
        return;
    }
    // Every frame is emptied before dealing, so lines that are no longer open disappear; a failed
    // read returns earlier and leaves the old lines shown.
    for (DiningTable &table : tables) {
        table.lines.clear();
        table.total = 0;
    }
    for (const OrderLine &line : *lines) {
        // A line whose table index has no frame on this floor is dropped instead of indexing out
        // of range.
        if (line.table < 0 || line.table >= tables.size())
            continue;
        DiningTable &table = tables[line.table];
        // Only the first line dealt to a frame sets its date: lines at 10:05 then 10:20 leave the
        // frame showing 10:05.
        if (table.lines.isEmpty())
            table.dateText = line.wdate;
        table.lines << TableLine{line.name, formatMoney(line.amount)};
        table.total += line.amount;
    }
    emit tablesChanged(floor);
}

void PosMainController::reloadFloor()
{
    // Rereads only the open lines of the shown floor; the frames' places are kept.
    loadOpenLines(m_currentFloor);
}

void PosMainController::setCurrentFloor(int floor)
{
    m_currentFloor = std::clamp(floor, 1, FloorCount);
    reloadFloor();
}

void PosMainController::setMode(TableMode mode)
{
    // Leaves any pending move source alone; pressTable and finishMoveOrMerge call resetMove when a
    // move ends.
    m_mode = mode;
    emit modeChanged();
}

bool PosMainController::tableHasLines(int floor, int position) const
{
    const QList<DiningTable> &floorTables = tables(floor);
    return position >= 0 && position < floorTables.size() && !floorTables[position].lines.isEmpty();
}

void PosMainController::resetMove()
{
    // A negative m_moveTable means no source has been chosen yet.
    m_moveFloor = 1;
    m_moveTable = -1;
}

void PosMainController::pressTable(int floor, int position)
{
    if (m_mode == TableMode::Select) {
        m_currentFloor = floor;
        m_currentTable = position;
        m_currentIsDelivery = false;
        emit selectionChanged();
        // A table target carries no customer; only deliveries pass one.
        emit orderViewRequested(OrderTarget{floor, position, false, {}});
        return;
    }
    // In Move or Merge mode the first press only records the source table.
    if (m_moveTable < 0) {
        m_moveFloor = floor;
        m_moveTable = position;
        return;
    }
    // Pressing the source again cancels the move or merge and returns to Select.
    if (m_moveFloor == floor && m_moveTable == position) {
        tell(QStringLiteral("같은 자리로 합석 및 자리이동은 되지 않습니다."));
        resetMove();
        setMode(TableMode::Select);
        return;
    }
    // Occupancy comes from the lines in memory, so it is only as current as the last loadOpenLines
    // of that floor.
    const bool occupied = tableHasLines(floor, position);
    // Move needs an empty target and Merge an occupied one; on refusal the source and the mode
    // stay, so the next press tries another target.
    if (m_mode == TableMode::Move && occupied) {
        tell(QStringLiteral("자리이동은 비어있는 테이블로만 가능합니다."));
        return;
    }
    if (m_mode == TableMode::Merge && !occupied) {
        tell(QStringLiteral(" 합석은 비어있는 테이블로 할 수 없습니다.\r\n자리이동을 해주시기 바랍니다."));
        return;
    }
    finishMoveOrMerge(floor, position);
}

// `TableMove` and `TableSUM`: the source's lines take the target's place;
// merged lines stay separate lines. Delivery lines keep their own numbers.
void PosMainController::finishMoveOrMerge(int floor, int position)
{
    // The selection follows the target table while m_currentFloor is left as it is.
    m_currentIsDelivery = false;
    m_currentTable = position;
    emit selectionChanged();
    // A failed write is reported, and the frames are still reread afterwards.
    if (const PosWrite moved = m_orders.moveTable(m_moveFloor, m_moveTable, floor, position); !moved)
        failed(QStringLiteral("TfrmPOSMain.finishMoveOrMerge"), moved.cause(), WriteFailedText);
    // The source floor is read before resetMove sets m_moveFloor back to 1; a move from floor 1 to
    // floor 2 rereads both floors, one within a floor rereads it once.
    const int sourceFloor = m_moveFloor;
    loadOpenLines(sourceFloor);
    if (floor != sourceFloor)
        loadOpenLines(floor);
    resetMove();
    setMode(TableMode::Select);
    tell(QStringLiteral("처리되었습니다."));
}

void PosMainController::loadDeliveries()
{
    // Cleared first and deliveriesChanged always fires, so a failed read leaves the view with an
    // empty strip.
    m_deliveries.clear();
    const PosResult<QList<OpenDelivery>> open = m_orders.openDeliveries();
    if (!open) {
        failed(QStringLiteral("TfrmPOSMain.LoadDeliveryData"), open.cause(), ReadFailedText);
    } else {
        const QString now = frameTimeText();
        for (const OpenDelivery &delivery : *open) {
            DeliveryFrame frame;
            frame.deliveryNo = delivery.number;
            frame.total = delivery.total;
            frame.bowl = delivery.bowl;
            frame.dateText = now;
            // The telephone is kept even when no member matches; a match replaces the whole
            // customer with customerOf.
            frame.customer.tel = delivery.memberTel;
            if (!frame.customer.tel.isEmpty())
                if (const std::optional<MemberRecord> member = findMember(frame.customer.tel))
                    frame.customer = customerOf(*member);
            m_deliveries << frame;
        }
    }
    emit deliveriesChanged();
}

void PosMainController::pressDelivery(int index)
{
    // An index outside the strip is ignored.
    if (index < 0 || index >= m_deliveries.size())
        return;
    const DeliveryFrame &frame = m_deliveries[index];
    // For a delivery m_currentTable holds the delivery number, not the strip index;
    // m_currentIsDelivery tells the two meanings apart.
    m_currentTable = frame.deliveryNo;
    m_currentIsDelivery = true;
    emit selectionChanged();
    emit orderViewRequested(OrderTarget{m_currentFloor, frame.deliveryNo, true, frame.customer});
}

std::optional<MemberRecord> PosMainController::findMember(const QString &tel)
{
    // A failed lookup is reported and counts as no member; if several rows share the telephone the
    // first is used.
    const PosResult<QList<MemberRecord>> members = m_customers.withTel(tel);
    if (!members) {
        failed(QStringLiteral("TfrmPOSMain.findMember"), members.cause(), ReadFailedText);
        return std::nullopt;
    }
    if (members->isEmpty())
        return std::nullopt;
    return members->first();
}

// The highest number used so far plus one, and past every frame already in
// the strip: two deliveries added one after the other before either has a
// line must not share a number (they would show and settle each other's lines).
int PosMainController::nextDeliveryNumber()
{
    // After a failed read the count starts from 0. Example: the store gives 5 and the strip holds
    // frames 5 and 7, so next = max(5, 6, 8) = 8.
    const PosResult<int> highest = m_orders.nextDeliveryNumber();
    if (!highest)
        failed(QStringLiteral("TfrmPOSMain.fn_MAX_DeliveryNO"), highest.cause(), ReadFailedText);
    int next = highest.valueOr(0);
    for (const DeliveryFrame &frame : std::as_const(m_deliveries))
        next = std::max(next, frame.deliveryNo + 1);
    return next;
}

void PosMainController::addDelivery()
{
    // The member is saved first when the form has a telephone and latitude; a failed save does not
    // stop the frame from being added.
    saveMemberSilently();
    DeliveryFrame frame;
    frame.deliveryNo = nextDeliveryNumber();
    frame.dateText = frameTimeText();
    // Only the telephone is trimmed here; the frame keeps the form's other fields as typed before
    // the form is cleared.
    frame.customer = Customer{m_form.tel.trimmed(), m_form.addr1, m_form.addr2, m_form.lat, m_form.lon};
    m_deliveries << frame;
    emit deliveriesChanged();
    ClearMemberForm();
}

void PosMainController::setMemberForm(const MemberForm &form)
{
    // Replaces the whole form without checks.
    m_form = form;
    emit memberFormChanged();
}

void PosMainController::addressPicked(const orderdesk::AddressPick &pick)
{
    m_form.addr1 = pick.address;
    // addr2 is overwritten only when the pick has a detail; otherwise the earlier addr2 stays.
    if (pick.detail)
        m_form.addr2 = *pick.detail;
    // On a failed lookup lat and lon keep their earlier values, but memberFormChanged still fires.
    locateAddress();
    emit memberFormChanged();
}

bool PosMainController::locateAddress()
{
    const orderdesk::AddressLocation located =
        orderdesk::locateAddress(m_geocoding, m_settings, m_form.addr1, QStringLiteral("TfrmPOSMain.GetDaumGPSData"));
    if (!located.coordinates) {
        // The lookup's problem kind and text are passed through unchanged.
        emit notice(PosNotice{located.problemKind, located.problem, {}});
        return false;
    }
    m_form.lat = located.coordinates->latitude;
    m_form.lon = located.coordinates->longitude;
    return true;
}

// A known telephone updates that customer's name, address and coordinates
// and keeps the points; a new one is inserted. Needs a telephone and a place.
bool PosMainController::saveMemberSilently()
{
    // Both the telephone and the latitude are needed; the longitude is not checked.
    const QString tel = m_form.tel.trimmed();
    if (tel.isEmpty() || m_form.lat.trimmed().isEmpty())
        return false;
    const PosResult<QList<MemberRecord>> existing = m_customers.withTel(tel);
    if (!existing) {
        failed(QStringLiteral("TfrmPOSMain.saveMemberSilently"), existing.cause(), ReadFailedText);
        return false;
    }
    // A known telephone keeps its points.
    const MemberRecord member{existing->isEmpty() ? -1 : existing->first().uid,
                        tel,
                        m_form.name.trimmed(),
                        m_form.addr1.trimmed(),
                        m_form.addr2.trimmed(),
                        QString(),
                        m_form.lat.trimmed(),
                        m_form.lon.trimmed(),
                        0};
    // A new member goes in with uid -1 and written turns add's result into a write outcome; a
    // known one is updated under its stored uid.
    const PosWrite saved = existing->isEmpty() ? written(m_customers.add(member)) : m_customers.updateDetails(member);
    if (!saved)
        failed(QStringLiteral("TfrmPOSMain.saveMemberSilently"), saved.cause(), WriteFailedText);
    return saved.ok();
}

void PosMainController::saveMember()
{
    // saveMemberSilently reports its own failures, and a form without a telephone or latitude
    // saves nothing.
    saveMemberSilently();
    ClearMemberForm();
    tell(QStringLiteral("회원정보가 등록되었습니다."));
}

void PosMainController::MemberDataLoad(const QString &tel)
{
    // The number is kept in the form even when no member matches, so the edit keeps what was
    // typed.
    m_form.tel = tel;
    const std::optional<MemberRecord> member = findMember(tel);
    if (!member) {
        emit memberFormChanged();
        return;
    }
    // A known member replaces every field of the form, including the name.
    m_form = MemberForm{tel, member->name, member->addr1, member->addr2, member->lat, member->lon};
    emit memberFormChanged();
    // The fields are joined with '|', as in "tel|addr1|addr2|37.5,127.0|0".
    emit deliveryRequested(QStringList{m_form.tel, m_form.addr1, m_form.addr2, m_form.lat + QLatin1Char(',') + m_form.lon,
                                       QStringLiteral("0")}
                               .join(QLatin1Char('|')));
}

void PosMainController::ClearMemberForm()
{
    m_form = MemberForm{};
    emit memberFormChanged();
}

void PosMainController::closeDay()
{
    // Closing goes ahead only when the read succeeds and finds no unsettled lines.
    const PosResult<bool> unsettled = m_orders.hasUnsettledLines();
    if (!unsettled) {
        failed(QStringLiteral("TfrmPOSMain.WorkFinish"), unsettled.cause(), ReadFailedText);
        return;
    }
    if (*unsettled) {
        tell(QStringLiteral("아직 정산되지 않거나 그릇 회수가 되지 않는 주문이 남아 있습니다."));
        return;
    }
    // A declined warning leaves everything as it was.
    if (!m_confirmer.confirm(MessageKind::Warning, QStringLiteral("정말로 마감처리를 하시겠습니까?")))
        return;
    if (const PosWrite closed = m_orders.closeDay(); !closed) {
        failed(QStringLiteral("TfrmPOSMain.WorkFinish"), closed.cause(), WriteFailedText);
        return;
    }
    // Afterwards only the shown floor's lines and the deliveries are reread.
    reloadFloor();
    loadDeliveries();
    tell(QStringLiteral("마감처리 되었습니다."));
}

} // namespace qx::pos
