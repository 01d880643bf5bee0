#include "pos/room/pos_main_controller.h"

#include "pos/pos_database.h"

#include "core/clock.h"
#include "core/log.h"

#include <QSqlRecord>

#include <algorithm>

namespace qx::pos {

namespace {

// The lines a frame shows. Dining lines only: a delivery carries its number
// in table_no and would otherwise appear on the table of that position.
const QString OpenDiningLines = QStringLiteral(
    "select table_no, menu_name, s_price, wdate"
    ", replace( convert( VARCHAR, convert( MONEY, s_price ), 1 ), '.00', '' ) as price"
    " from order_list"
    " where uid > 0"
    " and cid=:cid"
    " and floor_no=:floor_no"
    " and delivery_yn=0"
    " and order_status=0"
    " order by uid asc");

int integer(const QSqlRecord &row, const char *column)
{
    return row.value(QLatin1String(column)).toInt();
}

} // namespace

QString frameTimeText()
{
    return clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

PosMainController::PosMainController(const TUSER_INFO &session, TmsDB &db, orderdesk::HttpGetter &geocoding,
                                     DeploymentSettings settings, PosConfirmer &confirmer, QObject *parent)
    : NoticeSource(parent)
    , m_session(session)
    , m_db(db)
    , m_customers(db, session.StoreID)
    , m_geocoding(geocoding)
    , m_settings(std::move(settings))
    , m_confirmer(confirmer)
{
}

void PosMainController::FormShow()
{
    m_currentFloor = 1;
    m_currentTable = -1;
    m_currentIsDelivery = false;
    resetMove();
    // Each floor's rows come with their open lines and totals.
    for (int floor = 1; floor <= FloorCount; ++floor)
        SetTableInfo(floor);
    LoadDeliveryData();
}

const QList<DiningTable> &PosMainController::tables(int floor) const
{
    return m_tables[std::clamp(floor, 1, FloorCount) - 1];
}

void PosMainController::SetTableInfo(int floor)
{
    QList<DiningTable> &tables = m_tables[floor - 1];
    tables.clear();
    const PosResult<PosRows> rows = m_db.select(QStringLiteral("select * from set_table where uid > 0"
                                                                   " and cid =:cid"
                                                                   " and sfloor =:sfloor"
                                                                   " order by table_no asc"),
                                                    {{QStringLiteral("cid"), m_session.StoreID},
                                                     {QStringLiteral("sfloor"), floor}});
    if (!rows) {
        failed(QStringLiteral("TfrmPOSMain.SetTableInfo"), m_db.lastError(), ReadFailedText);
        return;
    }
    const QString now = frameTimeText();
    for (const QSqlRecord &row : *rows) {
        DiningTable table;
        table.floor = floor;
        table.position = int(tables.size());
        table.top = integer(row, "p_top");
        table.left = integer(row, "p_left");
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
    if (tables.isEmpty())
        return;
    const PosResult<PosRows> rows = m_db.select(
        OpenDiningLines, {{QStringLiteral("cid"), m_session.StoreID}, {QStringLiteral("floor_no"), floor}});
    if (!rows) {
        failed(QStringLiteral("TfrmPOSMain.loadOpenLines"), m_db.lastError(), ReadFailedText);
        return;
    }
    for (DiningTable &table : tables) {
        table.lines.clear();
        table.total = 0;
    }
    for (const QSqlRecord &row : *rows) {
        const int position = integer(row, "table_no");
        if (position < 0 || position >= tables.size())
            continue;
        DiningTable &table = tables[position];
        if (table.lines.isEmpty())
            table.dateText = dateTimeText(row.value(QStringLiteral("wdate")));
        table.lines << TableLine{text(row, "menu_name"), text(row, "price")};
        table.total += row.value(QStringLiteral("s_price")).toLongLong();
    }
    emit tablesChanged(floor);
}

void PosMainController::OrderDataView()
{
    loadOpenLines(m_currentFloor);
}

void PosMainController::OrderDataViewReload()
{
    loadOpenLines(m_currentFloor);
}

void PosMainController::setCurrentFloor(int floor)
{
    m_currentFloor = std::clamp(floor, 1, FloorCount);
    OrderDataView();
}

void PosMainController::setMode(TableMode mode)
{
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
        emit orderViewRequested(OrderTarget{floor, position, false, {}});
        return;
    }
    if (m_moveTable < 0) {
        m_moveFloor = floor;
        m_moveTable = position;
        return;
    }
    if (m_moveFloor == floor && m_moveTable == position) {
        tell(QStringLiteral("같은 자리로 합석 및 자리이동은 되지 않습니다."));
        resetMove();
        setMode(TableMode::Select);
        return;
    }
    const bool occupied = tableHasLines(floor, position);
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
    m_currentIsDelivery = false;
    m_currentTable = position;
    emit selectionChanged();
    const PosWrite ok = m_db.execute(QStringLiteral("update order_list set"
                                                " floor_no=:floor_no2"
                                                ",table_no=:table_no2"
                                                " where uid > 0"
                                                " and cid=:cid"
                                                " and floor_no=:floor_no1"
                                                " and table_no=:table_no1"
                                                " and delivery_yn=0"),
                                 {{QStringLiteral("floor_no2"), QString::number(floor)},
                                  {QStringLiteral("table_no2"), QString::number(position)},
                                  {QStringLiteral("cid"), m_session.StoreID},
                                  {QStringLiteral("floor_no1"), QString::number(m_moveFloor)},
                                  {QStringLiteral("table_no1"), QString::number(m_moveTable)}});
    if (!ok)
        failed(QStringLiteral("TfrmPOSMain.finishMoveOrMerge"), m_db.lastError(), WriteFailedText);
    const int sourceFloor = m_moveFloor;
    loadOpenLines(sourceFloor);
    if (floor != sourceFloor)
        loadOpenLines(floor);
    resetMove();
    setMode(TableMode::Select);
    tell(QStringLiteral("처리되었습니다."));
}

void PosMainController::LoadDeliveryData()
{
    m_deliveries.clear();
    const PosResult<PosRows> rows = m_db.select(
        QStringLiteral("select delivery_idx, member_tel, sum(s_price) price, bowl_yn from order_list"
                       " where delivery_yn = 1"
                       " and cid =:cid"
                       " and delivery_yn = 1"
                       " and ( (order_status = 0)"
                       " or (order_status = 1"
                       " and bowl_yn = 1"
                       " and bowl_return_chk = 0) )"
                       " group by delivery_idx, member_tel, bowl_yn"
                       " order by delivery_idx asc"),
        {{QStringLiteral("cid"), m_session.StoreID}});
    if (!rows) {
        failed(QStringLiteral("TfrmPOSMain.LoadDeliveryData"), m_db.lastError(), ReadFailedText);
    } else {
        const QString now = frameTimeText();
        for (const QSqlRecord &row : *rows) {
            DeliveryFrame frame;
            frame.deliveryNo = integer(row, "delivery_idx");
            frame.total = row.value(QStringLiteral("price")).toLongLong();
            frame.bowl = integer(row, "bowl_yn") == 1;
            frame.dateText = now;
            frame.customer.tel = text(row, "member_tel");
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
    if (index < 0 || index >= m_deliveries.size())
        return;
    const DeliveryFrame &frame = m_deliveries[index];
    m_currentTable = frame.deliveryNo;
    m_currentIsDelivery = true;
    emit selectionChanged();
    emit orderViewRequested(OrderTarget{m_currentFloor, frame.deliveryNo, true, frame.customer});
}

std::optional<MemberRecord> PosMainController::findMember(const QString &tel)
{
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
int PosMainController::fn_MAX_DeliveryNO()
{
    const PosResult<PosRows> rows = m_db.select(QStringLiteral("select MAX(delivery_idx) + 1 from order_list where uid > 0"
                                                                   " and cid=:cid"),
                                                    {{QStringLiteral("cid"), m_session.StoreID}});
    if (!rows)
        failed(QStringLiteral("TfrmPOSMain.fn_MAX_DeliveryNO"), m_db.lastError(), ReadFailedText);
    int next = rows && !rows->isEmpty() ? rows->first().value(0).toInt() : 0;
    for (const DeliveryFrame &frame : std::as_const(m_deliveries))
        next = std::max(next, frame.deliveryNo + 1);
    return next;
}

void PosMainController::addDelivery()
{
    saveMemberSilently();
    DeliveryFrame frame;
    frame.deliveryNo = fn_MAX_DeliveryNO();
    frame.dateText = frameTimeText();
    frame.customer = Customer{m_form.tel.trimmed(), m_form.addr1, m_form.addr2, m_form.lat, m_form.lon};
    m_deliveries << frame;
    emit deliveriesChanged();
    ClearMemberForm();
}

void PosMainController::setMemberForm(const MemberForm &form)
{
    m_form = form;
    emit memberFormChanged();
}

void PosMainController::addressPicked(const orderdesk::AddressPick &pick)
{
    m_form.addr1 = pick.address;
    if (pick.detail)
        m_form.addr2 = *pick.detail;
    GetDaumGPSData();
    emit memberFormChanged();
}

bool PosMainController::GetDaumGPSData()
{
    const orderdesk::AddressLocation located =
        orderdesk::locateAddress(m_geocoding, m_settings, m_form.addr1, QStringLiteral("TfrmPOSMain.GetDaumGPSData"));
    if (!located.coordinates) {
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
    const PosWrite saved = existing->isEmpty() ? written(m_customers.add(member)) : m_customers.updateDetails(member);
    if (!saved)
        failed(QStringLiteral("TfrmPOSMain.saveMemberSilently"), saved.cause(), WriteFailedText);
    return saved.ok();
}

void PosMainController::saveMember()
{
    saveMemberSilently();
    ClearMemberForm();
    tell(QStringLiteral("회원정보가 등록되었습니다."));
}

void PosMainController::MemberDataLoad(const QString &tel)
{
    m_form.tel = tel;
    const std::optional<MemberRecord> member = findMember(tel);
    if (!member) {
        emit memberFormChanged();
        return;
    }
    m_form = MemberForm{tel, member->name, member->addr1, member->addr2, member->lat, member->lon};
    emit memberFormChanged();
    emit deliveryRequested(QStringList{m_form.tel, m_form.addr1, m_form.addr2, m_form.lat + QLatin1Char(',') + m_form.lon,
                                       QStringLiteral("0")}
                               .join(QLatin1Char('|')));
}

void PosMainController::ClearMemberForm()
{
    m_form = MemberForm{};
    emit memberFormChanged();
}

void PosMainController::WorkFinish()
{
    const PosResult<PosRows> open = m_db.select(QStringLiteral("select * from order_list where uid > 0"
                                                                   " and cid=:cid"
                                                                   " and ( (order_status=0)"
                                                                   " or ( order_status=1"
                                                                   " and bowl_yn=1"
                                                                   " and bowl_return_chk=0) )"),
                                                    {{QStringLiteral("cid"), m_session.StoreID}});
    if (!open) {
        failed(QStringLiteral("TfrmPOSMain.WorkFinish"), m_db.lastError(), ReadFailedText);
        return;
    }
    if (!open->isEmpty()) {
        tell(QStringLiteral("아직 정산되지 않거나 그릇 회수가 되지 않는 주문이 남아 있습니다."));
        return;
    }
    if (!m_confirmer.confirm(MessageKind::Warning, QStringLiteral("정말로 마감처리를 하시겠습니까?")))
        return;
    const PosWrite ok = m_db.execute(QStringLiteral("update order_sale SET"
                                                "   work_finish_chk = :work_finish_chk"
                                                "  ,work_finish_date = :work_finish_date"
                                                " WHERE cid = :cid"
                                                " and work_finish_chk = 0"),
                                 {{QStringLiteral("work_finish_chk"), 1},
                                  {QStringLiteral("work_finish_date"), nowText()},
                                  {QStringLiteral("cid"), m_session.StoreID}});
    if (!ok) {
        failed(QStringLiteral("TfrmPOSMain.WorkFinish"), m_db.lastError(), WriteFailedText);
        return;
    }
    OrderDataView();
    LoadDeliveryData();
    tell(QStringLiteral("마감처리 되었습니다."));
}

} // namespace qx::pos
