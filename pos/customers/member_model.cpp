#include "pos/customers/member_model.h"

#include "pos/pos_database.h"

#include "core/utilities.h"

#include <QSqlRecord>

#include <array>

namespace qx::pos {

std::optional<QList<MemberRecord>> loadMembers(TmsDB &db, const QString &storeId, const QString &search)
{
    QString sql = QStringLiteral("select * from member where uid > 0"
                                 " and cid=:cid");
    QVariantMap params{{QStringLiteral("cid"), storeId}};
    if (!search.trimmed().isEmpty()) {
        const QString pattern = QLatin1Char('%') + search.trimmed() + QLatin1Char('%');
        sql += QStringLiteral(" and (tel like :tel_search or names like :name_search)");
        params.insert(QStringLiteral("tel_search"), pattern);
        params.insert(QStringLiteral("name_search"), pattern);
    }
    sql += QStringLiteral(" order by uid desc");
    const std::optional<PosRows> rows = db.select(sql, params);
    if (!rows)
        return std::nullopt;
    QList<MemberRecord> members;
    members.reserve(rows->size());
    for (const QSqlRecord &row : *rows) {
        const auto text = [&row](const char *column) { return row.value(QLatin1String(column)).toString(); };
        members << MemberRecord{row.value(QStringLiteral("uid")).toLongLong(),
                                text("tel"),
                                text("names"),
                                text("zip1"),
                                text("zip2"),
                                text("zipcode"),
                                text("gps_lat"),
                                text("gps_lon"),
                                row.value(QStringLiteral("point")).toLongLong()};
    }
    return members;
}

void MemberModel::setRows(QList<MemberRecord> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int MemberModel::rowOf(qint64 uid) const
{
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].uid == uid)
            return row;
    return -1;
}

int MemberModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MemberModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MemberModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::TextAlignmentRole && index.column() == Point)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const MemberRecord &member = m_rows[index.row()];
    switch (index.column()) {
    case Uid: return member.uid;
    case Tel: return member.tel;
    case Name: return member.name;
    case Addr1: return member.addr1;
    case Addr2: return member.addr2;
    case Zipcode: return member.zipcode;
    case Lat: return member.lat;
    case Lon: return member.lon;
    case Point: return formatMoney(member.point);
    default: return {};
    }
}

QVariant MemberModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const std::array<QString, ColumnCount> kCaptions = {
        QStringLiteral("uid"),  QStringLiteral("전화번호"), QStringLiteral("성명"), QStringLiteral("주소1"),
        QStringLiteral("주소2"), QStringLiteral("우편번호"), QStringLiteral("LAT"),  QStringLiteral("LON"),
        QStringLiteral("누적포인트")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return kCaptions[section];
}

} // namespace qx::pos
