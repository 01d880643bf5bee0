/*
 * Holds the province table and the helpers that derive, look up and reset parts of the login's
 * TUSER_INFO record. After a login query fills the raw fields, deriveStoreFields or
 * deriveAgencyPosition computes the map, area and province-code fields from them. The clear
 * functions reset the query's fields to the struct's own initial values. provinceCode and every
 * other caller read one static list through provinces().
 */
#include "session.h"

#include <QList>

namespace qx {

const QList<Province> &provinces()
{
    // Built once, on the first call, and returned by reference. Entry 0 must stay the prompt
    // because provinceCode starts its search at index 1.
    static const QList<Province> list = {
        {QStringLiteral("선택하세요"), {}},
        {QStringLiteral("서울특별시"), QStringLiteral("SEOUL")},
        {QStringLiteral("부산광역시"), QStringLiteral("BUSAN")},
        {QStringLiteral("대전광역시"), QStringLiteral("DAEJEON")},
        {QStringLiteral("인천광역시"), QStringLiteral("INCHEON")},
        {QStringLiteral("대구광역시"), QStringLiteral("DAEGU")},
        {QStringLiteral("광주광역시"), QStringLiteral("GWANGJU")},
        {QStringLiteral("울산광역시"), QStringLiteral("ULSAN")},
        {QStringLiteral("충청남도"), QStringLiteral("CHUNGCHEONG_S")},
        {QStringLiteral("충청북도"), QStringLiteral("CHUNGCHEONG_N")},
        {QStringLiteral("경기도"), QStringLiteral("GYEONGGI")},
        {QStringLiteral("경상남도"), QStringLiteral("GYEONGSANG_S")},
        {QStringLiteral("경상북도"), QStringLiteral("GYEONGSANG_N")},
        {QStringLiteral("전라남도"), QStringLiteral("JEOLLA_S")},
        {QStringLiteral("전라북도"), QStringLiteral("JEOLLA_N")},
        {QStringLiteral("강원도"), QStringLiteral("GANGWON")},
        {QStringLiteral("세종특별자치시"), QStringLiteral("SEJONG")},
        {QStringLiteral("제주특별자치도"), QStringLiteral("JEJU")},
    };
    return list;
}

QString provinceCode(const QString &name)
{
    // The first entry is the "choose" prompt: skipping it keeps a store
    // address that starts with that word from getting a code.
    const QList<Province> &list = provinces();
    for (qsizetype i = 1; i < list.size(); ++i) {
        if (list[i].name == name)
            return list[i].code;
    }
    return {};
}

void deriveStoreFields(TUSER_INFO &user)
{
    // Unlike the agency position, the parts are not trimmed, so "37.5, 127.0" gives MapY " 127.0".
    // One part, three parts or an empty value leaves both coordinates empty.
    const QStringList position = user.StorePosition.split(QLatin1Char(','));
    const bool twoParts = position.size() == 2;
    user.MapX = twoParts ? position[0] : QString();
    user.MapY = twoParts ? position[1] : QString();
    user.UsePointCard = false;

    // Runs of spaces count once. value() gives an empty string past the end, so a two-word address
    // leaves Area3 empty instead of failing.
    const QStringList words = user.StoreAddress.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    user.Area1 = words.value(0);
    user.Area2 = words.value(1);
    user.Area3 = words.value(2);
    // This is an exact, case-sensitive match on the full name: "부산광역시" gives "BUSAN", while a
    // shortened name or an empty Area1 gives an empty code.
    user.AreaCode2 = provinceCode(user.Area1);
}

void deriveAgencyPosition(TUSER_INFO &user)
{
    const QStringList parts = user.AgencyGPS.split(QLatin1Char(','));
    // A value without exactly two parts has no usable longitude: the agency
    // is then placed at the default location like one without GPS.
    if (parts.size() != 2) {
        user.AgencyGPSLAT = DefaultAgencyLat;
        user.AgencyGPSLON = DefaultAgencyLon;
        return;
    }
    user.AgencyGPSLAT = parts[0].trimmed();
    user.AgencyGPSLON = parts[1].trimmed();
}

void clearStoreFields(TUSER_INFO &user)
{
    // A default-constructed record supplies each reset value, so the struct's initializers
    // (DisRate 1, MapLine "n" ...) are the only source. Fields not listed here, such as ID, PW and
    // the derived ones, keep their values.
    const TUSER_INFO empty;
    user.StoreID = empty.StoreID;
    user.UID = empty.UID;
    user.StoreName = empty.StoreName;
    user.StoreAddress = empty.StoreAddress;
    user.StorePosition = empty.StorePosition;
    user.AgencyID = empty.AgencyID;
    user.EndDate = empty.EndDate;
    user.addrChk = empty.addrChk;
    user.pointCardY = empty.pointCardY;
    user.StoreComnumber = empty.StoreComnumber;
    user.OperatingHour = empty.OperatingHour;
    user.OperatingEHour = empty.OperatingEHour;
    user.AgencyComName = empty.AgencyComName;
    user.CompanyOrderCall = empty.CompanyOrderCall;
    user.EnterpricePrice = empty.EnterpricePrice;
    user.RemainPrice = empty.RemainPrice;
    user.DisRate = empty.DisRate;
    user.DeliveryFee = empty.DeliveryFee;
    user.ComID = empty.ComID;
    user.VBank = empty.VBank;
    user.MapLine = empty.MapLine;
    user.WaitCount = empty.WaitCount;
    user.F1TableCnt = empty.F1TableCnt;
    user.F2TableCnt = empty.F2TableCnt;
    user.COMTEL = empty.COMTEL;
    user.POS_MAIN_YN = empty.POS_MAIN_YN;
}

void clearAgencyFields(TUSER_INFO &user)
{
    const TUSER_INFO empty;
    user.SoleAgencyID = empty.SoleAgencyID;
    user.SoleAgencyName = empty.SoleAgencyName;
    // AgencyID is also reset by clearStoreFields. AgencyGPSLAT/LON are not listed and keep their
    // last values.
    user.AgencyID = empty.AgencyID;
    user.AgencyName = empty.AgencyName;
    user.AgencyTEL = empty.AgencyTEL;
    user.AgencyAddr = empty.AgencyAddr;
    user.AgencyGPS = empty.AgencyGPS;
    user.Online_Acc = empty.Online_Acc;
    user.CType = empty.CType;
}

} // namespace qx
