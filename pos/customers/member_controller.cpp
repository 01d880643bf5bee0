#include "pos/customers/member_controller.h"

#include "pos/pos_database.h"

#include "orderdesk/geocoding.h"

#include <QSqlRecord>

namespace qx::pos {

namespace {

MemberRecord trimmed(MemberRecord member)
{
    for (QString *field : {&member.tel, &member.name, &member.addr1, &member.addr2, &member.zipcode, &member.lat, &member.lon})
        *field = field->trimmed();
    return member;
}

QVariantMap columns(const MemberRecord &member)
{
    return {{QStringLiteral("tel"), member.tel},         {QStringLiteral("names"), member.name},
            {QStringLiteral("zip1"), member.addr1},      {QStringLiteral("zip2"), member.addr2},
            {QStringLiteral("zipcode"), member.zipcode}, {QStringLiteral("gps_lat"), member.lat},
            {QStringLiteral("gps_lon"), member.lon},     {QStringLiteral("point"), member.point}};
}

} // namespace

MemberController::MemberController(const TUSER_INFO &session, TmsDB &db, orderdesk::HttpGetter &geocoding,
                                   DeploymentSettings settings, QObject *parent)
    : NoticeSource(parent)
    , m_session(session)
    , m_db(db)
    , m_geocoding(geocoding)
    , m_settings(std::move(settings))
{
}

void MemberController::FormShow()
{
    ClearForm();
    DataLoad();
}

void MemberController::ClearForm()
{
    m_form = MemberRecord{-1, {}, {}, {}, {}, {}, {}, {}, m_form.point};
    m_selectedRow = -1;
    emit formChanged();
}

void MemberController::DataLoad()
{
    std::optional<QList<MemberRecord>> rows = loadMembers(m_db, m_session.StoreID, m_search);
    if (!rows)
        failed(m_db, QStringLiteral("TfrmMember.DataLoad"), ReadFailedText);
    m_members.setRows(rows.value_or(QList<MemberRecord>{}));
    m_selectedRow = m_members.rowOf(m_form.uid);
}

void MemberController::setSearch(const QString &text)
{
    m_search = text;
    DataLoad();
}

void MemberController::setForm(const MemberRecord &typed)
{
    const qint64 uid = m_form.uid;
    m_form = typed;
    m_form.uid = uid;
}

void MemberController::selectRow(int row)
{
    if (row < 0 || row >= m_members.rows().size())
        return;
    m_selectedRow = row;
    m_form = m_members.rows()[row];
    emit formChanged();
}

std::optional<QList<std::pair<qint64, qint64>>> MemberController::customersWithTel(const QString &tel)
{
    const std::optional<PosRows> rows = m_db.select(QStringLiteral("select uid, point from member where uid > 0"
                                                                   " and cid=:cid"
                                                                   " and tel=:tel"
                                                                   " order by uid asc"),
                                                    {{QStringLiteral("cid"), m_session.StoreID}, {QStringLiteral("tel"), tel}});
    if (!rows)
        return std::nullopt;
    QList<std::pair<qint64, qint64>> customers;
    for (const QSqlRecord &row : *rows)
        customers.append({row.value(0).toLongLong(), row.value(1).toLongLong()});
    return customers;
}

std::optional<bool> MemberController::stillStored(qint64 uid)
{
    const std::optional<PosRows> rows = m_db.select(QStringLiteral("select uid from member where uid > 0"
                                                                   " and cid=:cid"
                                                                   " and uid=:uid"),
                                                    {{QStringLiteral("cid"), m_session.StoreID}, {QStringLiteral("uid"), uid}});
    if (!rows)
        return std::nullopt;
    return !rows->isEmpty();
}

bool MemberController::save()
{
    MemberRecord member = trimmed(m_form);
    // The telephone is the customer's key for every lookup.
    if (member.tel.isEmpty()) {
        tell(QStringLiteral("전화번호를 입력하세요."));
        return false;
    }
    const std::optional<QList<std::pair<qint64, qint64>>> sameTel = customersWithTel(member.tel);
    const std::optional<bool> stored = member.uid > 0 ? stillStored(member.uid) : std::optional<bool>(false);
    if (!sameTel || !stored) {
        failed(m_db, QStringLiteral("TfrmMember.save"), ReadFailedText);
        return false;
    }
    if (member.uid > 0 && !*stored) {
        // Deleted meanwhile (here or at another station): nothing left to change.
        tell(QStringLiteral("삭제된 고객입니다."));
        ClearForm();
        DataLoad();
        return false;
    }
    QList<std::pair<qint64, qint64>> others = *sameTel;
    others.removeIf([&member](const auto &customer) { return customer.first == member.uid; });
    if (member.uid > 0 && !others.isEmpty()) {
        tell(QStringLiteral("이미 등록된 전화번호입니다."));
        return false;
    }
    if (member.uid <= 0 && !others.isEmpty()) {
        // A new entry of a known telephone is that customer again: its
        // details are updated and the points it has earned are kept.
        member.uid = others.first().first;
        member.point = others.first().second;
    }
    const bool ok = member.uid > 0 ? DataUpdate(member) : DataInsert(member);
    if (!ok) {
        failed(m_db, QStringLiteral("TfrmMember.save"), QStringLiteral("db error"));
        return false;
    }
    m_form.uid = -1;
    DataLoad();
    emit formChanged();
    tell(QStringLiteral("입력되었습니다."));
    return true;
}

bool MemberController::DataInsert(const MemberRecord &member)
{
    QVariantMap values = columns(member);
    values.insert(QStringLiteral("wdate"), nowText());
    values.insert(QStringLiteral("cid"), m_session.StoreID);
    return m_db
        .insert(QStringLiteral("insert into member (tel, names, zip1, zip2, zipcode, gps_lat, gps_lon, point, wdate, cid)"
                               " VALUES (:tel, :names, :zip1, :zip2, :zipcode, :gps_lat, :gps_lon, :point, :wdate, :cid)"),
                values)
        .has_value();
}

bool MemberController::DataUpdate(const MemberRecord &member)
{
    QVariantMap values = columns(member);
    values.insert(QStringLiteral("uid"), member.uid);
    return m_db.execute(QStringLiteral("update member SET           "
                                       "   tel = :tel               "
                                       "  ,names = :names           "
                                       "  ,zip1 = :zip1             "
                                       "  ,zip2 = :zip2             "
                                       "  ,zipcode = :zipcode       "
                                       "  ,gps_lat = :gps_lat       "
                                       "  ,gps_lon = :gps_lon       "
                                       "  ,point = :point           "
                                       "WHERE uid = :uid            "),
                        values);
}

void MemberController::deleteSelected()
{
    if (m_form.uid <= 0)
        return;
    if (!m_db.execute(QStringLiteral("delete from member "
                                     " where uid = :uid"),
                      {{QStringLiteral("uid"), m_form.uid}})) {
        failed(m_db, QStringLiteral("TfrmMember.deleteSelected"), QStringLiteral("db error"));
        return;
    }
    ClearForm();
    DataLoad();
}

void MemberController::locate()
{
    const orderdesk::AddressLocation located =
        orderdesk::locateAddress(m_geocoding, m_settings, m_form.addr1, QStringLiteral("TfrmMember.GPS"));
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
    if (!m_form.addr1.trimmed().isEmpty())
        emit deliveryRequested(QStringList{m_form.tel, m_form.addr1, m_form.addr2, m_form.lat + QLatin1Char(',') + m_form.lon,
                                           QStringLiteral("0")}
                                   .join(QLatin1Char('|')));
    emit boardRequested();
}

} // namespace qx::pos
