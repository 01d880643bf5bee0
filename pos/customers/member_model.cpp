/*
 * Gives the member grid its column headers and cell values, in the order of the Column enum.
 */
#include "pos/customers/member_model.h"

#include "core/money.h"

#include <array>

namespace qx::pos {

std::span<const QString> MemberModel::captions() const
{
    // The captions must follow the order of Column; the array is sized by ColumnCount.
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
    // Points are shown as formatted money text; isAmount marks this column so the base model can
    // treat it as an amount.
    case Point: return formatMoney(member.point);
    // Columns past Point give an empty value.
    default: return {};
    }
}

} // namespace qx::pos
