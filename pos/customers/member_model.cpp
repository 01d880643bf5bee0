#include "pos/customers/member_model.h"

#include "pos/pos_database.h"

#include "core/money.h"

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

std::span<const QString> MemberModel::captions() const
{
    static const std::array<QString, ColumnCount> kCaptions = {
        QStringLiteral("uid"),  QStringLiteral("전화번호"), QStringLiteral("성명"), QStringLiteral("주소1"),
        QStringLiteral("주소2"), QStringLiteral("우편번호"), QStringLiteral("LAT"),  QStringLiteral("LON"),
        QStringLiteral("누적포인트")};
    return kCaptions;
}

QVariant MemberModel::cell(const MemberRecord &member, int column) const
{
    switch (column) {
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

} // namespace qx::pos
