#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace qx {

// Which main program is running: the store counter program or the agency
// dispatch program. Login, session fields and the start-up load differ.
enum class Program { Store, Agency };

// The logged-in store's or agency's session record, filled once at login and
// kept for the run. It carries the union of both programs' fields; each
// program fills and reads its own.
struct TUSER_INFO {
    // Both programs: as typed at login (or preset from the command line).
    QString ID;
    QString PW;
    QString LOGIN; // "0" before an automatic login

    // Store program, from the store login query.
    QString StoreID;
    QString UID;
    QString StoreName;
    QString StoreAddress;
    QString StorePosition; // "latitude,longitude"
    QString AgencyID;      // also the agency program's own agency ID
    QString EndDate;       // "yyyy-mm-dd"
    QString addrChk;
    QString pointCardY;
    QString StoreComnumber;
    QString OperatingHour;
    QString OperatingEHour;
    QString AgencyComName;
    QString CompanyOrderCall; // "1" hides the waiting-count label
    QString EnterpricePrice;  // the agency's charge money, as the server sent it
    double RemainPrice = 0;   // the store's charge money in won; 0 when not a number
    double DisRate = 1;       // distance factor; 1 when not a number
    double DeliveryFee = 0;
    QString ComID;
    QString VBank;
    QString MapLine = QStringLiteral("n");
    QString WaitCount = QStringLiteral("8");
    int F1TableCnt = 0;
    int F2TableCnt = 0;
    QString COMTEL; // without "-"
    QString POS_MAIN_YN; // "y" opens the point of sale at start
    // Derived at login.
    QString MapX; // latitude
    QString MapY; // longitude
    QString Area1; // province
    QString Area2; // district
    QString Area3; // neighbourhood
    QString AreaCode2; // province code of Area1, empty when unknown
    bool UsePointCard = false;
    QString aliance_agency; // grouped agency IDs, each followed by "^"

    // Store program, filled by the main window after the login.
    QString AgencyOperatingSHour;
    QString AgencyOperatingEHour;
    QString AgencyOperatingSHour2;
    QString AgencyOperatingEHour2;
    QString OSDate;
    int CallCount = 0;
    int CallUseCount = 0;
    int CallOK = 0;
    QString ExtrChargeFixed = QStringLiteral("0");
    QString ExtrChargeUrgency = QStringLiteral("0");
    QString ExtrChargeFixedSTime;
    QString ExtrChargeFixedETime;
    double ExtrChargeFixedPrice = 0;
    double ExtrChargeUrgencyPrice = 0;

    // Agency program, from the agency login query.
    QString SoleAgencyID;
    QString SoleAgencyName;
    QString AgencyName;
    QString AgencyTEL;
    QString AgencyAddr;
    QString AgencyGPS; // "latitude,longitude"
    QString Online_Acc;
    QString CType;
    QString AgencyGPSLAT;
    QString AgencyGPSLON;
};

// What renews the session: the one-time token the last login answered and
// when the session ends (seconds since the epoch on this desk's clock: the
// login answers a span, so a wrong clock shifts nothing). Kept in memory only.
struct SessionRenewal {
    QString token;
    qint64 expiresAt = 0;
};

// One agency of the agency program's list.
struct Agency {
    QString id;
    QString name;
    QString tel;
};

// What a login opens and the run keeps: the session record, the token every
// envelope carries (placeholder "SessionTokenString"), what renews it, and
// the login's other findings.
struct ProgramSession {
    TUSER_INFO user; // GT_USERIF
    QString token;
    SessionRenewal renewal;
    // Store program: true when the store may send delivery requests (the
    // legacy `DeliveryUseDisable`, whose name says the opposite).
    bool deliveryRequestsAllowed = false;
    // Agency program: the login ID, passed to the management pages as "adm_id".
    QString adminId;
    // Agency program: every agency, in name order.
    QList<Agency> agencies;
};

// The province list of the store main window: a name and a code each; the
// first entry ("선택하세요", choose) has no code and never matches.
struct Province {
    QString name;
    QString code;
};
const QList<Province> &provinces();
// The code of the province named exactly `name`; empty when none.
QString provinceCode(const QString &name);

// The agency location used when the agency has no usable GPS value.
inline const QString DefaultAgencyLat = QStringLiteral("37.478172321668055");
inline const QString DefaultAgencyLon = QStringLiteral("126.89020837572707");

// Store fields computed from the ones the login query filled: MapX/MapY
// (both empty unless StorePosition has exactly two comma-separated parts),
// UsePointCard, Area1..Area3 (the first three words of StoreAddress) and
// AreaCode2.
void deriveStoreFields(TUSER_INFO &user);
// AgencyGPSLAT/LON from AgencyGPS, trimmed; the default location when the
// value is empty or not exactly two comma-separated parts.
void deriveAgencyPosition(TUSER_INFO &user);
// Clears the store fields of the login query to their empty values
// (DisRate 1, MapLine "n", WaitCount "8", numbers 0).
void clearStoreFields(TUSER_INFO &user);
// Clears the agency fields of the login query.
void clearAgencyFields(TUSER_INFO &user);

} // namespace qx
