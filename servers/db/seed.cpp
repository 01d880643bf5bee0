/*
 * Fills an empty central database with a demonstration data set: common codes, an address book
 * generated along Seoul streets, the sole agency, two agencies and a service login, six stores
 * with fee tables and favourites, and riders with attendance. It then adds orders. seedDemoData
 * first confirms that no agency rows exist, then opens a write and drives a Seeder that inserts
 * every row through insertRow. Any failure throws SeedError, which becomes *error and ends the
 * write with false. The order of steps matters: reference data comes first, then eight past days
 * of orders that moveOrdersBefore shifts away, then today's orders with times clamped between
 * midnight and the given now, and last the rows that read today's orders back.
 */
#include "servers/db/seed.h"

#include "servers/db/archive.h"
#include "servers/db/korean_time.h"
#include "servers/db/password_hash.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

namespace qx::db {

namespace {

using Values = std::vector<std::pair<const char *, QVariant>>;

// Thrown by every seeding step on failure and caught only in seedDemoData, which turns its text
// into *error.
struct SeedError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Sets a column of a row being built, replacing an earlier value.
void set(Values &row, const char *column, QVariant value)
{
    // Names are compared as C strings, not as pointers, so a name spelled in another literal still
    // matches. A match is replaced in place and keeps its position, so the INSERT's column order
    // does not change; set(row, "ORDER_STATE", 8) on a row without that column appends it at the
    // end.
    for (auto &[name, old] : row) {
        if (qstrcmp(name, column) == 0) {
            old = std::move(value);
            return;
        }
    }
    row.emplace_back(column, std::move(value));
}

// Builds "INSERT INTO T (A, B) VALUES (?, ?)" from the row's names in their order, then binds the
// values positionally in that same order. Table and column names are spliced into the statement
// text while values are always bound. A failed exec throws SeedError prefixed with the table name.
void insertRow(QSqlDatabase &db, const char *table, const Values &values)
{
    QStringList columns;
    QStringList marks;
    for (const auto &[column, value] : values) {
        columns << QString::fromLatin1(column);
        marks << QStringLiteral("?");
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(QString::fromLatin1(table), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    for (const auto &value : values)
        q.addBindValue(value.second);
    if (!q.exec())
        throw SeedError(QStringLiteral("%1: %2").arg(QString::fromLatin1(table), q.lastError().text()).toStdString());
}

// ---------------------------------------------------------------- places

struct Point {
    double lat;
    double lng;
    // Six decimals each, so {37.5, 127.0} gives "37.500000,127.000000"; this is the text every GPS
    // and POSITION column receives.
    QString text() const { return QStringLiteral("%1,%2").arg(lat, 0, 'f', 6).arg(lng, 0, 'f', 6); }
};

// Great-circle distance by the haversine formula on a sphere of radius 6371 km. Two buildings
// 0.0021 degrees of latitude apart give about 6371 × 0.0021 × π/180 ≈ 0.23 km.
double distanceKm(const Point &a, const Point &b)
{
    constexpr double kEarthRadiusKm = 6371.0;
    constexpr double kRad = 3.14159265358979323846 / 180.0;
    const double dLat = (b.lat - a.lat) * kRad;
    const double dLng = (b.lng - a.lng) * kRad;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
                     + std::cos(a.lat * kRad) * std::cos(b.lat * kRad) * std::sin(dLng / 2) * std::sin(dLng / 2);
    return 2 * kEarthRadiusKm * std::asin(std::sqrt(h));
}

// Rounds half away from zero at the given decimal: roundTo(3.14159, 2) scales to 314.159, rounds
// to 314 and divides back to 3.14. The result is still a double, so it is only as exact as a
// binary fraction allows.
double roundTo(double v, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::round(v * f) / f;
}

// Province name used as the first word of every generated address and as ADDR02_NM.
const QString kSeoul = QStringLiteral("서울특별시");

// Real Seoul streets with the district and neighbourhood they run through
// and a point near their middle; the address book is generated along them.
struct Street {
    const char *district;
    const char *neighbourhood;
    const char *road;
    // First postal code of the street; building k gets zipBase + k.
    int zipBase;
    Point centre;
};

// A street's index here is its streetNo in buildAddressBook, which feeds building numbers, lots
// and offsets. insertShoppingMallOrder also picks addresses by index, so reordering or inserting
// streets changes the generated data.
const Street kStreets[] = {
    {"강남구", "역삼동", "테헤란로", 6232, {37.500622, 127.036456}},
    {"강남구", "역삼동", "논현로", 6241, {37.495310, 127.039860}},
    {"강남구", "논현동", "학동로", 6105, {37.511290, 127.028680}},
    {"강남구", "삼성동", "봉은사로", 6164, {37.514030, 127.056530}},
    {"강남구", "대치동", "남부순환로", 6282, {37.494600, 127.063000}},
    {"강남구", "압구정동", "압구정로", 6001, {37.527120, 127.028610}},
    {"강남구", "청담동", "도산대로", 6069, {37.524010, 127.047010}},
    {"강남구", "개포동", "개포로", 6309, {37.478510, 127.056710}},
    {"서초구", "서초동", "서초대로", 6621, {37.492040, 127.012030}},
    {"서초구", "방배동", "방배로", 6571, {37.481250, 126.997510}},
    {"서초구", "반포동", "신반포로", 6524, {37.504530, 127.005010}},
    {"서초구", "양재동", "강남대로", 6774, {37.470010, 127.035020}},
    {"서초구", "잠원동", "잠원로", 6512, {37.513020, 127.011030}},
    {"송파구", "잠실동", "올림픽로", 5551, {37.513310, 127.100010}},
    {"송파구", "문정동", "송파대로", 5836, {37.485810, 127.122510}},
    {"송파구", "가락동", "중대로", 5716, {37.497010, 127.118020}},
    {"강동구", "천호동", "천호대로", 5335, {37.538510, 127.123810}},
    {"마포구", "서교동", "양화로", 4044, {37.555010, 126.919010}},
    {"마포구", "합정동", "독막로", 4031, {37.549510, 126.913510}},
    {"마포구", "공덕동", "마포대로", 4212, {37.544010, 126.951510}},
    {"용산구", "이태원동", "이태원로", 4350, {37.534510, 126.994510}},
    {"용산구", "한남동", "한남대로", 4417, {37.534310, 127.002510}},
    {"종로구", "혜화동", "대학로", 3086, {37.586210, 127.001610}},
    {"중구", "명동2가", "명동길", 4536, {37.563610, 126.985010}},
    {"중구", "을지로3가", "을지로", 4542, {37.566310, 126.991010}},
    {"성동구", "성수동1가", "성수이로", 4781, {37.544510, 127.056010}},
    {"광진구", "자양동", "능동로", 5066, {37.534710, 127.082210}},
    {"영등포구", "여의도동", "여의대로", 7327, {37.521910, 126.924510}},
    {"영등포구", "영등포동", "영중로", 7305, {37.517210, 126.907010}},
    {"관악구", "신림동", "신림로", 8787, {37.484210, 126.929710}},
    {"관악구", "봉천동", "남부순환로", 8788, {37.482510, 126.952010}},
    {"동작구", "사당동", "동작대로", 7011, {37.476510, 126.981610}},
    {"동작구", "노량진동", "노량진로", 6905, {37.513010, 126.940010}},
    {"구로구", "구로동", "디지털로", 8390, {37.485010, 126.901210}},
    {"금천구", "가산동", "가산디지털1로", 8505, {37.478010, 126.887010}},
    {"노원구", "상계동", "동일로", 1690, {37.656010, 127.063010}},
    {"은평구", "불광동", "통일로", 3364, {37.610010, 126.930010}},
    {"강서구", "화곡동", "화곡로", 7706, {37.541010, 126.840010}},
};

// Nine buildings fill the 3 × 3 grid of offsets in buildAddressBook, where k % 3 and k / 3 each
// run 0 to 2. It is also the stride used to find a street's buildings in the flattened book.
constexpr int kBuildingsPerStreet = 9;

struct Address {
    QString district;
    QString neighbourhood;
    QString road;
    QString building;
    QString lot;
    QString zip;
    Point point;

    // Joins province, district, neighbourhood and lot with spaces, e.g. "서울특별시 강남구 논현동 207-24";
    // orders and favourites use it as destination text.
    QString lotAddress() const { return QStringList{kSeoul, district, neighbourhood, lot}.join(QLatin1Char(' ')); }
};

// Flattens kStreets street by street, kBuildingsPerStreet entries each, so street i, building k
// sits at index i * kBuildingsPerStreet + k. Every value is derived arithmetically, so the book is
// the same on every run.
std::vector<Address> buildAddressBook()
{
    std::vector<Address> book;
    int streetNo = 0;
    for (const Street &s : kStreets) {
        for (int k = 0; k < kBuildingsPerStreet; ++k) {
            Address a;
            a.district = QString::fromUtf8(s.district);
            a.neighbourhood = QString::fromUtf8(s.neighbourhood);
            a.road = QString::fromUtf8(s.road);
            // For streetNo 2 and k 3, building is 12 + 42 + 2 = 56. The lot is 100 + 74 + 33 = 207
            // and 1 + 23 % 40 = 24, giving "207-24". Multiplication and % bind left to right, so
            // streetNo * 37 % 700 is (streetNo * 37) % 700.
            a.building = QString::number(12 + k * 14 + streetNo % 5);
            a.lot = QStringLiteral("%1-%2").arg(100 + streetNo * 37 % 700 + k * 11).arg(1 + (k * 7 + streetNo) % 40);
            // Padded to five digits, so zipBase 1690 with k 0 gives "01690".
            a.zip = QStringLiteral("%1").arg(s.zipBase + k, 5, 10, QLatin1Char('0'));
            // Buildings spread over a few hundred metres around the street's middle.
            a.point = {s.centre.lat + ((k % 3) - 1) * 0.0021 + streetNo % 3 * 0.0003,
                       s.centre.lng + ((k / 3) - 1) * 0.0027};
            book.push_back(a);
        }
        ++streetNo;
    }
    return book;
}

// -------------------------------------------------------- companies

struct Agency {
    const char *id;
    const char *name;
    const char *type; // "2" sole agency, "3" agency, "9" the riders' application service
    // Written to CATE as the login above this one. "admin" and "service" are not entries of this
    // table.
    const char *parent;
    const char *address;
    Point point;
    const char *tel;
    const char *ceo;
    const char *bizNumber;
};

// Stores and riders name their agency by these ids. Only the type "3" entries get a
// C_ENTERPRISE_GROUP row.
const Agency kAgencies[] = {
    {"qxsole", "큐엑스총판", "2", "admin", "서울특별시 강남구 역삼동 737", {37.500622, 127.036456},
     "02-6010-1000", "김대표", "120-86-10001"},
    {"admin01", "강남대리점", "3", "qxsole", "서울특별시 강남구 역삼동 642-7", {37.497910, 127.027610},
     "02-555-1001", "이강남", "211-87-20001"},
    {"admin02", "서초대리점", "3", "qxsole", "서울특별시 서초구 서초동 1303-22", {37.483710, 127.032410},
     "02-588-2002", "박서초", "214-87-30002"},
    // The riders' application logs in as a service of its own.
    {"riders", "배달기사 앱", "9", "service", "서울특별시 강남구 역삼동 737", {37.500622, 127.036456},
     "02-6010-1009", "김대표", "120-86-10001"},
};

struct Store {
    const char *id;
    const char *name;
    const char *agency;
    const char *district;
    const char *neighbourhood;
    const char *lot;
    Point point;
    const char *tel;
    const char *mobile;
    const char *goods; // the kind of goods the store sends most
    // Multiplies the straight-line distance of the store's orders before rounding and fee lookup,
    // so demo03's 1.2 makes its distances and fees larger.
    double deliveryPower;
};

// A store's position here is its storeNo, which later picks its destinations, phones, times and
// special cases: storeNo 3 is demo04 and storeNo 4 is demo05.
const Store kStores[] = {
    {"demo01", "역삼 짜장명가", "admin01", "강남구", "역삼동", "823-17", {37.499510, 127.033110},
     "02-556-0101", "010-3101-0101", "면", 1.0},
    {"demo02", "논현 원조찜닭", "admin01", "강남구", "논현동", "203-5", {37.511010, 127.028310},
     "02-546-0202", "010-3102-0202", "찜", 1.0},
    {"demo03", "삼성 화덕피자", "admin01", "강남구", "삼성동", "143-40", {37.514010, 127.056510},
     "02-3452-0303", "010-3103-0303", "피자", 1.2},
    {"demo04", "대치 우리분식", "admin01", "강남구", "대치동", "896-12", {37.494610, 127.063010},
     "02-3453-0404", "010-3104-0404", "기타", 1.0},
    {"demo05", "서초 손칼국수", "admin02", "서초구", "서초동", "1316-4", {37.492010, 127.012010},
     "02-587-0505", "010-3105-0505", "면", 1.0},
    {"demo06", "방배 바삭치킨", "admin02", "서초구", "방배동", "905-8", {37.481210, 126.997510},
     "02-596-0606", "010-3106-0606", "기타", 1.0},
};

// Written to PRICE of every store row and every agency row respectively.
constexpr int kStoreCharge = 300000;
constexpr int kAgencyCharge = 5000000;

// Every demo login's password is "1234"; one hash serves all rows, so that
// seeding stays quick where tests seed many databases.
const QString &demoPasswordHash()
{
    // Hashed once, on the first call, and reused by every later call in the process.
    static const QString hash = hashPassword(QStringLiteral("1234"));
    return hash;
}

QString storeAddress(const Store &s)
{
    // Same layout as Address::lotAddress, so store and destination addresses read alike.
    return QStringList{kSeoul, QString::fromUtf8(s.district), QString::fromUtf8(s.neighbourhood),
                       QString::fromUtf8(s.lot)}.join(QLatin1Char(' '));
}

struct FeeBand {
    double from;
    double to;
    int price;
};

// Bands are half-open [from, to) and touch end to end, covering 0 up to but not including 10 km.
// The same table is copied into each store's C_COMPANY_DELIVERY rows.
const FeeBand kFeeBands[] = {
    {0, 1, 3000}, {1, 2, 3500}, {2, 3, 4000}, {3, 4, 4500}, {4, 5, 5000}, {5, 7, 6000}, {7, 10, 7500},
};

// Returns the first band holding km: 2.5 km gives 4000 and exactly 3 gives 4500. Distances of 10
// km or more, and negative ones, fall through to 3000.
int feeFor(double km)
{
    for (const FeeBand &b : kFeeBands)
        if (km >= b.from && km < b.to)
            return b.price;
    return 3000;
}

// ------------------------------------------------------------ riders

enum class Duty { OnDuty, WentHome, OnlyYesterday, NeverReported };

struct Rider {
    const char *id;
    const char *agency;
    const char *name;
    const char *tel;
    const char *number;
    const char *state; // "0201" active
    // Drives seedAttendance, and only OnDuty riders are ever handed orders by riderFor.
    Duty duty;
    // Without a position the rider's GPS columns are written as NULL.
    bool hasPosition;
};

// A rider's position here is its riderNo. On duty, admin01 has rider01 to rider04 and admin02 has
// rider07 and rider08; riderFor cycles through exactly those.
const Rider kRiders[] = {
    {"rider01", "admin01", "김민수", "010-4201-1001", "1001", "0201", Duty::OnDuty, true},
    {"rider02", "admin01", "이준호", "010-4202-1002", "1002", "0201", Duty::OnDuty, true},
    {"rider03", "admin01", "박지훈", "010-4203-1003", "1003", "0201", Duty::OnDuty, true},
    {"rider04", "admin01", "최현우", "010-4204-1004", "1004", "0201", Duty::OnDuty, true},
    {"rider05", "admin01", "정대성", "010-4205-1005", "1005", "0201", Duty::WentHome, true},
    {"rider06", "admin01", "윤석진", "010-4206-1006", "1006", "0201", Duty::OnlyYesterday, false},
    {"rider07", "admin02", "한상민", "010-4207-2001", "2001", "0201", Duty::OnDuty, true},
    {"rider08", "admin02", "오태경", "010-4208-2002", "2002", "0201", Duty::OnDuty, true},
    {"rider09", "admin02", "서진우", "010-4209-2003", "2003", "0202", Duty::NeverReported, false},
};

// ------------------------------------------------------------- seeding

class Seeder {
public:
    // m_dayStart is midnight of now's date, made with the UTC time spec like the other dates built
    // in this file. The address book is built once and never changed afterwards, which keeps the
    // pointers returned by addressesIn valid.
    Seeder(QSqlDatabase &db, const QDateTime &now)
        : m_db(db), m_now(now), m_dayStart(now.date(), QTime(0, 0), Qt::UTC), m_book(buildAddressBook())
    {
    }

    // Writes every row that orders later refer to by id, namely agencies, stores and riders,
    // together with the code and address tables.
    void seedReferenceData()
    {
        seedCommonCodes();
        seedAddresses();
        seedAgencies();
        seedStores();
        seedRiders();
    }

    // Goes eight days back with two orders per store and day. The noon one uses n = day and always
    // ends in state 8. The evening one uses n = day + 20 and ends in state 9 on days 4 and 8.
    // Store 5 on day 3 gets 12:20 and 19:35. All of these precede today's midnight.
    void seedPastOrders()
    {
        int storeNo = 0;
        for (const Store &s : kStores) {
            for (int day = 1; day <= 8; ++day) {
                const QDate date = m_now.date().addDays(-day);
                insertPastOrder(s, storeNo, day, QDateTime(date, QTime(12, storeNo * 4), Qt::UTC), 8);
                insertPastOrder(s, storeNo, day + 20, QDateTime(date, QTime(19, 30 + storeNo), Qt::UTC),
                                day % 4 == 0 ? 9 : 8);
            }
            ++storeNo;
        }
    }

    // Each store gets one order in every state 1 to 10, then the web-shop order follows.
    // Compulsions must come after the orders because they read the inserted rows back.
    void seedTodaysOrders()
    {
        int storeNo = 0;
        for (const Store &s : kStores) {
            for (int state = 1; state <= 10; ++state)
                insertTodaysOrder(s, storeNo, state);
            ++storeNo;
        }
        insertShoppingMallOrder();
        seedCompulsions();
        seedComplaints();
    }

private:
    QSqlDatabase &m_db;
    QDateTime m_now;
    QDateTime m_dayStart;
    std::vector<Address> m_book;

    // Shorthand for sqlDateTime, used for every timestamp written here.
    QString ts(const QDateTime &t) const { return sqlDateTime(t); }

    // Times of today's orders never fall before midnight nor after now, so
    // the demo stays on today's board whenever it is seeded.
    QDateTime todayAt(qint64 minutesAgo, int tieBreakSeconds) const
    {
        // With now at 00:30 and 40 minutes ago, the result would be 23:50 yesterday, so it becomes
        // midnight plus tieBreakSeconds instead. Distinct tie-break values keep several clamped
        // rows from sharing one time.
        const QDateTime t = m_now.addSecs(-minutesAgo * 60);
        return t < m_dayStart ? m_dayStart.addSecs(tieBreakSeconds) : t;
    }
    // Caps a computed progress time at now, so an order accepted 5 minutes ago never shows a
    // pickup 12 minutes after acceptance.
    QDateTime notAfterNow(const QDateTime &t) const { return t > m_now ? m_now : t; }

    void seedCommonCodes()
    {
        // Each entry is a type, then a code and its name. Codes such as "0201" and "0403" are the
        // values the rider, store and agency rows below write into their state columns.
        const std::pair<const char *, std::pair<const char *, const char *>> codes[] = {
            {"05", {"0", "가맹"}}, {"05", {"1", "일반"}}, {"05", {"2", "퀵"}},
            {"04", {"0403", "정상"}}, {"04", {"0404", "해지"}},
            {"02", {"0201", "근무"}}, {"02", {"0202", "퇴사"}},
        };
        for (const auto &[type, code] : codes)
            insertRow(m_db, "COMMONCODE", {{"SYSTYPE", QString::fromUtf8(type)},
                                           {"SYSCODE", QString::fromUtf8(code.first)},
                                           {"SYSNAME", QString::fromUtf8(code.second)}});
    }

    void seedAddresses()
    {
        // One ZIPCODE row per generated building, so every destination an order uses also appears
        // in ZIPCODE.
        for (const Address &a : m_book)
            insertRow(m_db, "ZIPCODE", {{"ZIPNO", a.zip}, {"ADDR02", QStringLiteral("SEOUL")}, {"ADDR02_NM", kSeoul},
                                        {"ADDR04", a.district}, {"ADDR09", a.neighbourhood}, {"ADDR11", a.road},
                                        {"ADDR12", a.building}, {"ADDR13", a.lot}, {"GPS", a.point.text()}});
    }

    void seedAgencies()
    {
        // One group time shared by both agencies: 10:00 ninety days before today.
        const QString groupTime = ts(m_dayStart.addDays(-90).addSecs(10 * 3600));
        for (const Agency &a : kAgencies) {
            const bool agency = QByteArray(a.type) == "3";
            // COMHTEL and COMFAX are derived from tel. "02-555-1001" gives "010-5000-1001" and a
            // fax of "02-555-1009", made by replacing the last character with 9. Contract dates
            // run from 400 days ago to two years ahead.
            insertRow(m_db, "C_ENTERPRISE", {
                {"COMID", QString::fromUtf8(a.id)}, {"PASSWD", demoPasswordHash()},
                {"CTYPE", QString::fromUtf8(a.type)}, {"CATE", QString::fromUtf8(a.parent)},
                {"COMNAME", QString::fromUtf8(a.name)}, {"CORPORATION", QString::fromUtf8(a.name) + QStringLiteral("(주)")},
                {"COMNUMBER", QString::fromUtf8(a.bizNumber)}, {"CEONAME", QString::fromUtf8(a.ceo)},
                {"COMJUMIN", QString()}, {"COMTEL", QString::fromUtf8(a.tel)},
                {"COMHTEL", QStringLiteral("010-5000-") + QString::fromUtf8(a.tel).right(4)},
                {"COMFAX", QString::fromUtf8(a.tel).left(QString::fromUtf8(a.tel).size() - 1) + QLatin1Char('9')},
                {"COMEMAIL", QString::fromUtf8(a.id) + QStringLiteral("@qx-delivery.kr")},
                {"COMZIPCODE", QStringLiteral("06236")}, {"COMADDR", QString::fromUtf8(a.address)},
                {"SDATE", sqlDate(m_now.date().addDays(-400))}, {"EDATE", sqlDate(m_now.date().addYears(2))},
                {"WDATE", ts(m_dayStart.addDays(-400).addSecs(9 * 3600))},
                {"CSTATE", QStringLiteral("0403")}, {"GPS", a.point.text()},
                {"ONLINE_ACCEPT", QStringLiteral("2")},
                // Open around the clock so the demo can take orders at any hour.
                {"OPERATING_HOUR", QStringLiteral("00")}, {"OPERATING_EHOUR", QStringLiteral("23")},
                {"OPERATING_HOUR2", QStringLiteral("00")}, {"OPERATING_EHOUR2", QStringLiteral("59")},
                {"COMPANY_ORDER_CALL", QStringLiteral("0")}, {"BANK", QStringLiteral("신한은행 140-012-345678")},
                {"MAPLINEYN", QStringLiteral("y")}, {"WAITCOUNT", QStringLiteral("5")},
                // Night surcharge 22:00 to 06:00; urgency surcharge available.
                {"EXTRA_CHARGE_FIXED_HOUR", QStringLiteral("22")}, {"EXTRA_CHARGE_FIXED_EHOUR", QStringLiteral("06")},
                {"EXTRA_CHARGE_FIXED_HOUR2", QStringLiteral("00")}, {"EXTRA_CHARGE_FIXED_EHOUR2", QStringLiteral("00")},
                {"EXTRA_CHARGE_FIXED_PRICE", 500}, {"EXTRA_CHARGE_URGENCY", QStringLiteral("1")},
                {"EXTRA_CHARGE_URGENCY_PRICE", 1000}, {"PRICE", kAgencyCharge},
            });
            if (agency)
                insertRow(m_db, "C_ENTERPRISE_GROUP", {{"G_USERID", QString::fromUtf8(a.id)}, {"G_TIME", groupTime}});
        }
    }

    // Returns pointers into m_book in book order. Callers take a modulo by the result's size, so
    // the district must have streets in kStreets, as 강남구 and 서초구 do.
    std::vector<const Address *> addressesIn(const QString &district) const
    {
        std::vector<const Address *> out;
        for (const Address &a : m_book)
            if (a.district == district)
                out.push_back(&a);
        return out;
    }

    void seedStores()
    {
        int storeNo = 0;
        for (const Store &s : kStores) {
            const QString id = QString::fromUtf8(s.id);
            // demo05 (storeNo 4) is the only store with SDATECHK "1" and demo01 the only POS main.
            // Business numbers count up from 220-81-40001 by storeNo. CEONAME takes the first two
            // characters of the store name.
            insertRow(m_db, "C_COMPANY", {
                {"COMID", id}, {"PASSWD", demoPasswordHash()}, {"CATE", QString::fromUtf8(s.agency)},
                {"COMNAME", QString::fromUtf8(s.name)}, {"COMADDR", storeAddress(s)}, {"GPS", s.point.text()},
                {"COMTEL", QString::fromUtf8(s.tel)}, {"COMHTEL", QString::fromUtf8(s.mobile)},
                {"COMNUMBER", QStringLiteral("220-81-%1").arg(40001 + storeNo)},
                {"CEONAME", QString::fromUtf8(s.name).left(2) + QStringLiteral("사장")},
                {"SDATE", sqlDate(m_now.date().addDays(-200))}, {"EDATE", sqlDate(m_now.date().addYears(1))},
                {"WDATE", ts(m_dayStart.addDays(-200).addSecs(10 * 3600 + storeNo * 60))},
                // One store counts its call quota since its start date, the others per month.
                {"SDATECHK", storeNo == 4 ? QStringLiteral("1") : QStringLiteral("0")},
                {"CSTATE", QStringLiteral("0403")}, {"ADDRCHK", QStringLiteral("1")},
                {"POINTCARDY", QStringLiteral("n")}, {"POS_MAIN_YN", id == QLatin1String("demo01") ? QStringLiteral("y") : QStringLiteral("n")},
                {"EXTRA_CHARGE_FIXED", QStringLiteral("1")}, {"EXTRA_CHARGE_URGENCY", QStringLiteral("0")},
                {"PRICE", kStoreCharge}, {"CALL_COUNT", 3000}, {"DELIVERY_POWER", s.deliveryPower},
                {"DELIVERY_FEE", 0}, {"F1_TABLE_CNT", 12}, {"F2_TABLE_CNT", 8},
            });
            // One delivery price row per band, matching what feeFor charges.
            for (const FeeBand &b : kFeeBands)
                insertRow(m_db, "C_COMPANY_DELIVERY",
                          {{"COMID", id}, {"DISTANCE_S", b.from}, {"DISTANCE_E", b.to}, {"PRICE", b.price}});
            seedFavourites(s, storeNo);
            seedDeliveryAreas(s);
            ++storeNo;
        }
    }

    void seedFavourites(const Store &s, int storeNo)
    {
        static const char *const kPlaces[][2] = {
            {"래미안아파트", "아파트"}, {"센트럴오피스텔", "오피스텔"}, {"파이낸스타워", "사무실"},
            {"푸르지오", "아파트"}, {"한신빌라", "빌라"}, {"먹자골목 상가", "상가"},
        };
        const auto nearby = addressesIn(QString::fromUtf8(s.district));
        int n = 0;
        for (const auto &place : kPlaces) {
            // Takes every fourth address from a store-dependent start. For store 0 in 강남구 the
            // indices are 0, 4, 8, 12, 16 and 20, wrapping by modulo when they pass the district's
            // size.
            const Address &a = *nearby[(storeNo * 5 + n * 4) % nearby.size()];
            // Rounded to one decimal before the fee lookup, so 0.96 km becomes 1.0 and is charged
            // 3500 rather than 3000.
            const double km = roundTo(distanceKm(s.point, a.point), 1);
            const Values row{{"STORE_ID", QString::fromUtf8(s.id)},
                             {"AREA_ADDR", a.neighbourhood + QLatin1Char(' ') + QString::fromUtf8(place[0])},
                             {"AREA_TYPE", QString::fromUtf8(place[1])}, {"AREA_SADDR", a.lotAddress()},
                             {"GPS", a.point.text()}, {"PRICE", feeFor(km)}, {"GPS_LENGTH", km}};
            insertRow(m_db, "C_COMPANY_ADDR", row);
            // The web page lets a favourite be saved twice; the programs group them.
            if (n == 0)
                insertRow(m_db, "C_COMPANY_ADDR", row);
            ++n;
        }
    }

    void seedDeliveryAreas(const Store &s)
    {
        // Keeps each neighbourhood once, in order of first appearance. 역삼동 runs along two 강남구
        // streets but yields a single C_COMPANY_AREA row.
        QStringList neighbourhoods;
        for (const Address *a : addressesIn(QString::fromUtf8(s.district)))
            if (!neighbourhoods.contains(a->neighbourhood))
                neighbourhoods << a->neighbourhood;
        for (const QString &n : neighbourhoods)
            insertRow(m_db, "C_COMPANY_AREA", {{"COMID", QString::fromUtf8(s.id)}, {"ADDR02", QStringLiteral("SEOUL")},
                                               {"ADDR02_NM", kSeoul}, {"ADDR04", QString::fromUtf8(s.district)},
                                               {"ADDR18", n}});
    }

    void seedRiders()
    {
        int riderNo = 0;
        for (const Rider &r : kRiders) {
            // Riders wait near one of their own agency's stores.
            const auto stores = storesOf(QString::fromUtf8(r.agency));
            // riderNo counts across all riders, not per agency. rider07 (riderNo 6) among
            // admin02's two stores takes 6 % 2 = 0, which is demo05.
            const Store &near = *stores[riderNo % stores.size()];
            // Offsets by riderNo spread riders around the store. rider07 gets 6 % 3 = 0 and 6 % 2
            // = 0, so it sits on demo05's own point.
            const Point p{near.point.lat + 0.0013 * (riderNo % 3), near.point.lng - 0.0011 * (riderNo % 2)};
            // Riders without a position get null QVariants, so their GPS columns hold NULL rather
            // than empty text.
            insertRow(m_db, "C_DRIVER", {
                {"D_ID", QString::fromUtf8(r.id)}, {"D_PWD", demoPasswordHash()},
                {"D_CATE", QString::fromUtf8(r.agency)}, {"D_NAME", QString::fromUtf8(r.name)},
                {"D_TEL", QString::fromUtf8(r.tel)}, {"D_NUM", QString::fromUtf8(r.number)},
                {"D_STATE", QString::fromUtf8(r.state)},
                {"WDATE", ts(m_dayStart.addDays(-100).addSecs(11 * 3600 + riderNo * 60))},
                {"GPS_X", r.hasPosition ? QVariant(QString::number(p.lat, 'f', 6)) : QVariant()},
                {"GPS_Y", r.hasPosition ? QVariant(QString::number(p.lng, 'f', 6)) : QVariant()},
                {"GPS_APPR", r.hasPosition ? QVariant(QStringLiteral("%1 %2 부근").arg(QString::fromUtf8(near.district),
                                                                                   QString::fromUtf8(near.neighbourhood)))
                                           : QVariant()},
            });
            seedAttendance(r, riderNo);
            ++riderNo;
        }
    }

    // Returns pointers into the static kStores array. Every agency named by a rider must own at
    // least one store, since seedRiders takes a modulo by the result's size.
    static std::vector<const Store *> storesOf(const QString &agency)
    {
        std::vector<const Store *> out;
        for (const Store &s : kStores)
            if (QString::fromUtf8(s.agency) == agency)
                out.push_back(&s);
        return out;
    }

    void attendance(const Rider &r, const QDateTime &at, const char *type)
    {
        insertRow(m_db, "GOTOWORK", {{"D_ID", QString::fromUtf8(r.id)}, {"D_CATE", QString::fromUtf8(r.agency)},
                                     {"WTYPE", QString::fromUtf8(type)}, {"WDATE", ts(at)}});
    }

    // NeverReported riders get no rows. OnlyYesterday riders get one type 1 row at 09:00 plus
    // riderNo minutes yesterday. The rest also get type 2 at 22:00 plus riderNo minutes yesterday
    // and type 1 about three hours ago today, and WentHome riders a last type 2 twenty minutes
    // ago. Just after midnight these clamp to midnight plus riderNo or plus 600 seconds, so type 1
    // still precedes type 2.
    void seedAttendance(const Rider &r, int riderNo)
    {
        const QDateTime yesterday = m_dayStart.addDays(-1);
        if (r.duty == Duty::NeverReported)
            return;
        attendance(r, yesterday.addSecs(9 * 3600 + riderNo * 60), "1");
        if (r.duty == Duty::OnlyYesterday)
            return;
        attendance(r, yesterday.addSecs(22 * 3600 + riderNo * 60), "2");
        attendance(r, todayAt(180 + riderNo, riderNo), "1");
        if (r.duty == Duty::WentHome)
            attendance(r, todayAt(20, 600), "2");
    }

    // Cycles through the agency's OnDuty riders in table order: admin01 has four, so n = 6 picks
    // rider03. Any agency that receives orders needs at least one on-duty rider, since the index
    // is taken modulo their count.
    const Rider &riderFor(const QString &agency, int n) const
    {
        std::vector<const Rider *> onDuty;
        for (const Rider &r : kRiders)
            if (QString::fromUtf8(r.agency) == agency && r.duty == Duty::OnDuty)
                onDuty.push_back(&r);
        return *onDuty[n % onDuty.size()];
    }

    const Address &destinationFor(const Store &s, int storeNo, int n) const
    {
        const auto nearby = addressesIn(QString::fromUtf8(s.district));
        // Store 0 with n = 101 takes index 303 % 72 = 15 among 강남구's 72 addresses.
        return *nearby[(storeNo * 7 + n * 3) % nearby.size()];
    }

    static QString phone(int storeNo, int n)
    {
        // storeNo 1 with n 2 gives 2000 + 3265 and 1000 + 3927, i.e. "010-5265-4927". Both parts
        // stay four digits because the moduli keep them below 10000.
        return QStringLiteral("010-%1-%2").arg(2000 + (storeNo * 1311 + n * 977) % 8000).arg(1000 + (storeNo * 733 + n * 1597) % 9000);
    }

    // Maps planned payment types 1, 2 and 3 to real ones 0, 2 and 4. addSettlement overrides the
    // pair for one store.
    static int realPaymentFor(int buyType) { return buyType == 2 ? 2 : buyType == 3 ? 4 : 0; }

    // The columns every store order carries: who sends it, from where, to where, what and for how much.
    Values storeOrder(const Store &s, int storeNo, int n, const QDateTime &accepted) const
    {
        const Address &to = destinationFor(s, storeNo, n);
        // Scaled by the store's deliveryPower and rounded to two decimals. That one figure sets
        // both DELIVERY_FEE and ORDER_LENGTH.
        const double km = roundTo(distanceKm(s.point, to.point) * s.deliveryPower, 2);
        static const char *const kDetails[] = {"101동 1203호", "3층", "2층 사무실", "B동 502호", "1층 카운터", "705호"};
        static const char *const kMemos[] = {"", "문 앞에 두고 벨 눌러주세요", "도착 전 전화 부탁드립니다", "", "공동현관 1234#"};
        static const int kPickupMinutes[] = {0, 5, 10, 15, 20, 30};
        // Cycles 1, 2, 3 as storeNo + n grows.
        const int buyType = 1 + (storeNo + n) % 3;
        QString goods = QString::fromUtf8(s.goods);
        // Even n gets the "[통]" prefix on the goods text.
        if (n % 2 == 0)
            goods.prepend(QStringLiteral("[통]"));
        // Callers add ORDER_STATE and each state's times through set. PRODUCT_FEE is 12000 plus
        // ((storeNo * 7 + n * 5) % 20) thousand, so store 0 with n = 1 gives 17000, and the value
        // always lies between 12000 and 31000.
        return {
            {"WDATE", ts(accepted)}, {"RECEIPT_TIME", ts(accepted)},
            {"SOLE_AGENCY_ID", QStringLiteral("qxsole")}, {"AGENCY_ID", QString::fromUtf8(s.agency)},
            {"STORE_ID", QString::fromUtf8(s.id)}, {"RECEIPT_TYPE", 0},
            {"STORE_ADDR", storeAddress(s)}, {"STORE_POSITION", s.point.text()},
            {"START_CUSTOM", QString::fromUtf8(s.name)}, {"START_CUSTOM_ADDR", storeAddress(s)},
            {"START_CUSTOM_ADDR2", QString()}, {"START_CUSTOM_POSITION", s.point.text()},
            {"ARRIVE_CUSTOM", to.lotAddress()}, {"ARRIVE_CUSTOM_ADDR", to.lotAddress()},
            {"ARRIVE_CUSTOM_ADDR2", QString::fromUtf8(kDetails[(storeNo + n) % std::size(kDetails)])},
            {"ARRIVE_CUSTOM_POSITION", to.point.text()}, {"ARRIVE_CUSTOM_DETAIL_INFO", QString()},
            {"EM_TEL", phone(storeNo, n)}, {"RESERVATION_DATE", QString()}, {"RESERVATION_TIME", QString()},
            {"DELIVERY_MEMO", QString::fromUtf8(kMemos[(storeNo * 3 + n) % std::size(kMemos)])},
            {"ORDER_SECTION", 0}, {"PRODUCT_FEE", 12000 + (storeNo * 7 + n * 5) % 20 * 1000},
            {"DELIVERY_FEE", feeFor(km)}, {"IN_MONEY", 0}, {"ORDER_BUY_TYPE", buyType},
            {"ORDER_BUY_TYPE_REAL", realPaymentFor(buyType)},
            {"OPERATING_TIME", kPickupMinutes[(storeNo + n) % std::size(kPickupMinutes)]},
            {"ORDER_PRODUCT", goods}, {"GROUP_ORDER", QStringLiteral("0")}, {"GROUP_ORDER_UID", QString()},
            {"STORE_CARD", QStringLiteral("0")}, {"ORDER_LENGTH", km},
        };
    }

    void insertPastOrder(const Store &s, int storeNo, int n, const QDateTime &accepted, int state)
    {
        // Past orders end either delivered in state 8 or cancelled. A state 8 order gets its
        // agency's rider, times 2, 3, 12 and 30 minutes after acceptance, and ORDER_BUY_CASH "1".
        // Any other state gets cancel and finish times 4 minutes after acceptance.
        Values v = storeOrder(s, storeNo, n, accepted);
        set(v, "ORDER_STATE", state);
        if (state == 8) {
            const Rider &r = riderFor(QString::fromUtf8(s.agency), n);
            set(v, "RIDER_ID", QString::fromUtf8(r.id));
            set(v, "OPERATE_TIME", ts(accepted.addSecs(120)));
            set(v, "WORKING_TIME", ts(accepted.addSecs(180)));
            set(v, "PICKUP_TIME", ts(accepted.addSecs(720)));
            set(v, "FINISH_TIME", ts(accepted.addSecs(1800)));
            set(v, "ORDER_BUY_CASH", QStringLiteral("1"));
        } else {
            set(v, "CANCEL_TIME", ts(accepted.addSecs(240)));
            set(v, "FINISH_TIME", ts(accepted.addSecs(240)));
            set(v, "CANCEL_CTYPE", QStringLiteral("2"));
        }
        insertRow(m_db, "ORDERS", v);
    }

    // Minutes since acceptance per state; state 4 spreads over the three
    // elapsed-time colours (below 6, 6 to 10, above 10 minutes).
    static int minutesAgo(int state, int storeNo)
    {
        // Indexed by state 1 to 10, with index 0 unused, then shifted by storeNo: state 8 at store
        // 2 was accepted 57 minutes ago. State 4 gives 2, 7 or 12 minutes for storeNo % 3 = 0, 1
        // or 2, one per colour band.
        static const int kByState[] = {0, 3, 40, 5, 0, 9, 18, 26, 55, 33, 15};
        if (state == 4)
            return 2 + 5 * (storeNo % 3);
        return kByState[state] + storeNo;
    }

    void insertTodaysOrder(const Store &s, int storeNo, int state)
    {
        // n = 100 + state keeps today's destinations and phones apart from the past orders, which
        // use n from 1 to 28. The tie-break storeNo * 10 + state is distinct for each store and
        // state, since state runs from 1 to 10.
        const QDateTime accepted = todayAt(minutesAgo(state, storeNo), storeNo * 10 + state);
        Values v = storeOrder(s, storeNo, 100 + state, accepted);
        set(v, "ORDER_STATE", state);
        // State 3 carries a reservation for today's date at the clock time one hour from now.
        if (state == 3) {
            set(v, "RESERVATION_DATE", sqlDate(m_now.date()));
            set(v, "RESERVATION_TIME", m_now.addSecs(3600).toString(QStringLiteral("HH:mm")));
        }
        // States 5 to 8 get a rider and only state 8 gets settlement. State 9 is cancelled four
        // minutes after acceptance, capped at now.
        if (state >= 5 && state <= 8)
            addRiderProgress(v, s, storeNo, state, accepted);
        if (state == 8)
            addSettlement(v, storeNo);
        if (state == 9) {
            const QString at = ts(notAfterNow(accepted.addSecs(240)));
            set(v, "CANCEL_TIME", at);
            set(v, "FINISH_TIME", at);
            set(v, "CANCEL_CTYPE", QStringLiteral("2"));
        }
        insertRow(m_db, "ORDERS", v);
    }

    void addRiderProgress(Values &v, const Store &s, int storeNo, int state, const QDateTime &accepted) const
    {
        const QString agency = QString::fromUtf8(s.agency);
        // One order of each agency is carried by a rider of the allied agency.
        const bool allied = (storeNo == 1 && state == 6) || (storeNo == 4 && state == 7);
        // demo02's state 6 order (admin01) and demo05's state 7 order (admin02) take a rider of
        // the other agency. Only those two get DRIVER_AGENCY_ID.
        const QString riderAgency = allied ? (agency == QLatin1String("admin01") ? QStringLiteral("admin02")
                                                                                  : QStringLiteral("admin01"))
                                           : agency;
        // demo02's allied order asks admin02 with n = 1 + 6 = 7, and 7 % 2 = 1 gives rider08.
        const Rider &r = riderFor(riderAgency, storeNo + state);
        set(v, "RIDER_ID", QString::fromUtf8(r.id));
        if (allied)
            set(v, "DRIVER_AGENCY_ID", riderAgency);
        set(v, "OPERATE_TIME", ts(notAfterNow(accepted.addSecs(120))));
        set(v, "WORKING_TIME", ts(notAfterNow(accepted.addSecs(180))));
        // Pickup appears from state 7 and finish only at state 8, each capped at now.
        if (state >= 7)
            set(v, "PICKUP_TIME", ts(notAfterNow(accepted.addSecs(720))));
        if (state == 8)
            set(v, "FINISH_TIME", ts(notAfterNow(accepted.addSecs(1800))));
        // Riders' progress: one announced arrival, one delay, one far arrival.
        int speed = 0;
        // Only three orders get a nonzero ORDER_SPEED. ORDER_WAIT_TIME, set to now plus that many
        // minutes, is written only above 2, so the 2-minute order has a speed but no wait time.
        if (state == 5 && storeNo == 0)
            speed = 10;
        else if (state == 6 && storeNo == 1)
            speed = 2;
        else if (state == 6 && storeNo == 2)
            speed = 15;
        set(v, "ORDER_SPEED", speed);
        if (speed > 2)
            set(v, "ORDER_WAIT_TIME", ts(m_now.addSecs(speed * 60)));
    }

    // Applied only to state 8 orders. ORDER_BUY_CASH becomes "0" for even storeNo and "1" for odd.
    static void addSettlement(Values &v, int storeNo)
    {
        // Paid by card although cash was planned: the store owes the rider.
        if (storeNo == 3) {
            set(v, "ORDER_BUY_TYPE", 1);
            set(v, "ORDER_BUY_TYPE_REAL", 2);
        }
        set(v, "ORDER_BUY_CASH", storeNo % 2 == 0 ? QStringLiteral("0") : QStringLiteral("1"));
    }

    // A web-shop order waiting for the agency: no store yet.
    void insertShoppingMallOrder()
    {
        // Accepted 4 minutes ago with tie-break 70, which no store order uses because theirs stop
        // at 60.
        const QDateTime accepted = todayAt(4, 70);
        // Book index 5 × 9 = 45 is the first building of the sixth street, and index 13 is the
        // fifth building of the second street.
        const Address &from = m_book[5 * kBuildingsPerStreet];
        const Address &to = m_book[kBuildingsPerStreet + 4];
        const double km = roundTo(distanceKm(from.point, to.point), 2);
        // Unlike store orders, STORE_ID is empty text, RECEIPT_TYPE and ORDER_SECTION are 1, and
        // the fee is the distance band plus 2000.
        insertRow(m_db, "ORDERS", {
            {"WDATE", ts(accepted)}, {"RECEIPT_TIME", ts(accepted)},
            {"SOLE_AGENCY_ID", QStringLiteral("qxsole")}, {"AGENCY_ID", QStringLiteral("admin01")},
            {"STORE_ID", QString()}, {"RECEIPT_TYPE", 1}, {"ORDER_SECTION", 1},
            {"MANAGER", QStringLiteral("김주연")}, {"MANAGER_CLASS", QStringLiteral("온라인영업팀")},
            {"START_CUSTOM", QStringLiteral("한빛꽃배달")}, {"START_CUSTOM_ADDR", from.lotAddress()},
            {"START_CUSTOM_ADDR2", QStringLiteral("1층 매장")}, {"START_CUSTOM_POSITION", from.point.text()},
            {"ARRIVE_CUSTOM", QStringLiteral("최수진")}, {"ARRIVE_CUSTOM_ADDR", to.lotAddress()},
            {"ARRIVE_CUSTOM_ADDR2", QStringLiteral("8층 인사팀")}, {"ARRIVE_CUSTOM_POSITION", to.point.text()},
            {"EM_TEL", QStringLiteral("010-7788-1212")}, {"DELIVERY_MEMO", QStringLiteral("꽃바구니, 파손주의")},
            {"ORDER_PRODUCT", QStringLiteral("퀵")}, {"PRODUCT_FEE", 0}, {"DELIVERY_FEE", feeFor(km) + 2000},
            {"ORDER_BUY_TYPE", 3}, {"ORDER_BUY_TYPE_REAL", 4}, {"ORDER_LENGTH", km}, {"ORDER_STATE", 1},
        });
    }

    void seedCompulsions()
    {
        QSqlQuery q(m_db);
        // UIDs are assigned by the database, so the state 5 and 6 orders are read back. Each store
        // has one of each, so each such order gets exactly one compulsion.
        if (!q.exec(QStringLiteral("SELECT UID, RIDER_ID FROM ORDERS WHERE ORDER_STATE BETWEEN 5 AND 6 ORDER BY UID")))
            throw SeedError(q.lastError().text().toStdString());
        // All rows are collected first, so no INSERT runs on the connection while the SELECT is
        // still being read.
        std::vector<std::pair<qint64, QString>> assigned;
        while (q.next())
            assigned.emplace_back(q.value(0).toLongLong(), q.value(1).toString());
        for (const auto &[uid, rider] : assigned)
            insertRow(m_db, "ORDERS_COMPULSION", {{"ORDERS_UID", uid}, {"RIDER_ID", rider},
                                                  {"COMPULSION_TYPE", QStringLiteral("1")},
                                                  {"COMPULSION_RETURN", QStringLiteral("Y")}});
    }

    void seedComplaints()
    {
        // 15:00 yesterday. The other complaints go through todayAt with tie-breaks 200 to 202, so
        // they stay within today.
        const QDateTime yesterdayAfternoon = m_dayStart.addDays(-1).addSecs(15 * 3600);
        const std::pair<const char *, std::pair<QDateTime, const char *>> complaints[] = {
            {"rider02", {yesterdayAfternoon, "배달 지연 후 고객 응대 불친절 민원 접수"}},
            {"rider02", {todayAt(50, 200), "음식 포장 파손, 상점에서 재조리 요청"}},
            {"rider04", {todayAt(25, 201), "도착 전 연락 없이 문 앞에 두고 감"}},
            {"rider07", {todayAt(70, 202), "헬멧 미착용 신고"}},
        };
        for (const auto &[rider, complaint] : complaints)
            insertRow(m_db, "RIDER_COMPLAINT", {{"RIDER_ID", QString::fromUtf8(rider)},
                                                {"WDATE", ts(complaint.first)},
                                                {"MSG", QString::fromUtf8(complaint.second)}});
    }
};

// Returns false only when C_ENTERPRISE can be counted and is empty. A failed query also returns
// true, with the driver's message in *error, so seeding never starts on a database whose contents
// are unknown.
bool holdsData(QSqlDatabase &db, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM C_ENTERPRISE"))) {
        if (error)
            *error = q.lastError().text();
        return true;
    }
    q.next();
    if (q.value(0).toLongLong() == 0)
        return false;
    if (error)
        *error = QStringLiteral("the database already holds agencies; demo data only fills an empty database");
    return true;
}

} // namespace

// Emptiness is checked before the write opens, so a refused database gets no write at all. Every
// later failure, including the archive move, reaches the catch, which ends the write with false
// and keeps the first error. On success, endWrite with true gives the result and may itself set
// *error.
bool seedDemoData(QSqlDatabase &db, Backend backend, const QDateTime &koreanNow, QString *error)
{
    if (holdsData(db, error))
        return false;
    if (!beginWrite(db, backend, error))
        return false;
    try {
        Seeder seeder(db, koreanNow);
        seeder.seedReferenceData();
        // Past days go through the same archive move the nightly job uses.
        seeder.seedPastOrders();
        // The cut-off is today's midnight in the same UTC-spec form the seeder uses. Every past
        // order, the latest at 19:35 yesterday, lies before it, and no order of today exists yet.
        const ArchiveResult archived = moveOrdersBefore(db, sqlDateTime(QDateTime(koreanNow.date(), QTime(0, 0), Qt::UTC)));
        if (!archived.ok)
            throw SeedError(archived.error.toStdString());
        seeder.seedTodaysOrders();
    } catch (const SeedError &e) {
        if (error)
            *error = QString::fromStdString(e.what());
        endWrite(db, false, nullptr);
        return false;
    }
    return endWrite(db, true, error);
}

} // namespace qx::db
