/*
 * Serves the table-driven management pages and their two entry forms. pageSpecs() lists each path
 * with its title, the query key that names its owner, its SQL sections and its form.
 * managementPage finds the spec, resolves the owner and checks it against the session, then picks
 * the month. It runs each section's statement with values from valuesFor and renders the result as
 * an HtmlTable. Settlement sections run once against ORDERS and once against ORDERS_OLD, and
 * sumsByKey merges the two results. managementForm applies the same owner check, validates a
 * posted notice or money request, inserts it and redirects with 303 back to the page.
 */
#include "servers/web/management_pages.h"

#include "core/sql_text.h"
#include "servers/web/directory.h"
#include "servers/web/html.h"

#include <QMap>
#include <QRegularExpression>
#include <QUrlQuery>

namespace qx::web {

namespace {

// Who a page belongs to, named by its "adm_id" query key.
enum class OwnerKind {
    Agency,
    Store,
    StoreWhenCtype7, // "adm_ctype=7" names a store, any other type an agency
    StoreById,       // the sales pages name the store by "store_id"
};

// Values placed into a section's "%s" markers, in order.
enum class Value { OwnerId, OwnerType, MonthStart, MonthEnd };

using Format = QString (*)(const QString &);

// One table of a page. values lists, in order, what fills the statement's '%s' markers. The
// result's columns line up by index with headers, formats and numbers.
struct Section {
    const char *heading; // "" for a page's only table
    QStringList headers;
    QString sql;
    QList<Value> values;
    QMap<int, Format> formats; // columns shown through a formatter
    QList<int> numbers;        // right-aligned columns
    // >0: the statement reads "{ORDERS}" for the current orders and again
    // for the archive; rows are added up by their first keyColumns columns
    // and closed by a total row.
    int keyColumns = 0;
};

enum class FormKind { None, Notice, MoneyRequest };

struct PageSpec {
    const char *path;
    const char *title;
    OwnerKind owner;
    QList<Section> sections;
    FormKind form = FormKind::None;
    bool monthly = false; // a month chooser above the tables
    // An agency's page that its stores may read too (their notices); the
    // agency's other pages (riders, stores, settlements) are its own.
    bool storesRead = false;
};

QString activeText(const QString &cstate)
{
    // Only the exact code compared here counts as active. Every other value, empty included, shows
    // as stopped.
    return cstate == QLatin1String("0403") ? QStringLiteral("정상") : QStringLiteral("중지");
}

QString usedText(const QString &flag)
{
    // Only "1" shows as used, and anything else as unused.
    return flag == QLatin1String("1") ? QStringLiteral("사용") : QStringLiteral("미사용");
}

// Per order: all, delivered, cancelled, fees and goods of the delivered.
const QString kOrderSums = QStringLiteral(
    "COUNT(A.UID), SUM(CASE WHEN A.ORDER_STATE = 8 THEN 1 ELSE 0 END), "
    "SUM(CASE WHEN A.ORDER_STATE = 9 THEN 1 ELSE 0 END), "
    "SUM(CASE WHEN A.ORDER_STATE = 8 THEN A.DELIVERY_FEE ELSE 0 END), "
    "SUM(CASE WHEN A.ORDER_STATE = 8 THEN A.PRODUCT_FEE ELSE 0 END)");
// Same order as the five columns of kOrderSums.
const QStringList kSumHeaders{QStringLiteral("전체"), QStringLiteral("완료"), QStringLiteral("취소"),
                              QStringLiteral("배달료(완료)"), QStringLiteral("상품금액(완료)")};
// The start is inclusive and the end exclusive: an order at 23:59:59 on the month's last day
// counts, while one at midnight of the next month does not.
const QString kInMonth = QStringLiteral(" AND A.WDATE >= '%s' AND A.WDATE < '%s' ");

Section settlement(const QStringList &keys, const QString &keySelect, const QString &from, const QString &owner,
                   QList<Value> ownerValues, const char *heading = "")
{
    // With k key columns, the five sums land at k..k+4. Fees at k+3 and goods at k+4 go through
    // moneyText, and all five are right-aligned. For a single date key that means columns 1 to 5,
    // with moneyText on 4 and 5.
    const int k = int(keys.size());
    Section s{heading, keys + kSumHeaders,
              QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4%5GROUP BY %1").arg(keySelect, kOrderSums, from, owner, kInMonth),
              ownerValues << Value::MonthStart << Value::MonthEnd,
              {{k + 3, moneyText}, {k + 4, moneyText}},
              {k, k + 1, k + 2, k + 3, k + 4},
              k};
    return s;
}

const QString kNoticeColumns = QStringLiteral(
    "SELECT CASE WHEN AGENCY_ID = '' THEN '본사' ELSE '대리점' END, TITLE, CONTENT, "
    "CONVERT(VARCHAR(16), WDATE, 120) FROM WEB_NOTICE ");
const QStringList kNoticeHeaders{QStringLiteral("구분"), QStringLiteral("제목"), QStringLiteral("내용"),
                                 QStringLiteral("등록일")};
const QStringList kRequestHeaders{QStringLiteral("번호"), QStringLiteral("금액"), QStringLiteral("메모"),
                                  QStringLiteral("상태"), QStringLiteral("요청일")};
const QString kRequestState = QStringLiteral("CASE WHEN A.STATE = '1' THEN '확인' ELSE '요청' END");
const QStringList kCompanyHeaders{QStringLiteral("아이디"), QStringLiteral("회사명"), QStringLiteral("대표자"),
                                  QStringLiteral("전화"), QStringLiteral("주소"), QStringLiteral("충전금"),
                                  QStringLiteral("상태")};
const QString kCompanyColumns =
    QStringLiteral("SELECT COMID, COMNAME, CEONAME, COMTEL, COMADDR, PRICE, CSTATE FROM C_ENTERPRISE ");

const QList<PageSpec> &pageSpecs()
{
    // Built once on the first call. In each entry, the fields after the sections are form, monthly
    // and storesRead. Every settlement page is monthly. Only /notice_list.php takes notices and
    // only /money_request_list.php takes money requests. Only /notice_list2.php lets stores read
    // an agency's page. The head-office notice page has no values, because its statement has no
    // marker.
    static const QList<PageSpec> specs{
        {"/notice_list2.php", "공지사항", OwnerKind::Agency,
         {{"", kNoticeHeaders, kNoticeColumns + QStringLiteral("WHERE AGENCY_ID = '%s' OR AGENCY_ID = '' ORDER BY UID DESC"),
           {Value::OwnerId}}},
         FormKind::None, false, true},
        {"/notice_list.php", "대리점 공지사항", OwnerKind::Agency,
         {{"", kNoticeHeaders, kNoticeColumns + QStringLiteral("WHERE AGENCY_ID = '%s' ORDER BY UID DESC"), {Value::OwnerId}}},
         FormKind::Notice},
        {"/notice_list3.php", "본사 공지사항", OwnerKind::Agency,
         {{"", kNoticeHeaders, kNoticeColumns + QStringLiteral("WHERE AGENCY_ID = '' ORDER BY UID DESC"), {}}}},

        {"/calculate_company.php", "상점정산", OwnerKind::Store,
         {settlement({QStringLiteral("일자")}, QStringLiteral("CONVERT(VARCHAR(10), A.WDATE, 120)"),
                     QStringLiteral("{ORDERS} A"), QStringLiteral("A.STORE_ID = '%s'"), {Value::OwnerId})},
         FormKind::None, true},
        // The store's sales management entry page: its month by day and by payment.
        {"/asp/", "판매관리", OwnerKind::StoreById,
         {settlement({QStringLiteral("일자")}, QStringLiteral("CONVERT(VARCHAR(10), A.WDATE, 120)"),
                     QStringLiteral("{ORDERS} A"), QStringLiteral("A.STORE_ID = '%s'"), {Value::OwnerId}, "일자별 매출"),
          settlement({QStringLiteral("결제방식")},
                     QStringLiteral("CASE WHEN A.ORDER_BUY_TYPE = 1 THEN '현금' WHEN A.ORDER_BUY_TYPE = 2 THEN '카드' "
                                    "WHEN A.ORDER_BUY_TYPE = 3 THEN '선결제' ELSE '기타' END"),
                     QStringLiteral("{ORDERS} A"), QStringLiteral("A.STORE_ID = '%s'"), {Value::OwnerId},
                     "결제방식별 매출")},
         FormKind::None, true},
        {"/calculate_enterprise_list.php", "대리점정산", OwnerKind::Agency,
         {settlement({QStringLiteral("일자")}, QStringLiteral("CONVERT(VARCHAR(10), A.WDATE, 120)"),
                     QStringLiteral("{ORDERS} A"), QStringLiteral("(A.AGENCY_ID = '%s' OR A.SOLE_AGENCY_ID = '%s')"),
                     {Value::OwnerId, Value::OwnerId})},
         FormKind::None, true},
        {"/calculate_company_list.php", "업소정산", OwnerKind::Agency,
         {settlement({QStringLiteral("아이디"), QStringLiteral("상점명")}, QStringLiteral("B.COMID, B.COMNAME"),
                     QStringLiteral("{ORDERS} A INNER JOIN C_COMPANY B ON A.STORE_ID = B.COMID"),
                     QStringLiteral("A.AGENCY_ID = '%s'"), {Value::OwnerId})},
         FormKind::None, true},
        {"/calculate_driver_list.php", "기사정산", OwnerKind::Agency,
         {settlement({QStringLiteral("아이디"), QStringLiteral("기사명")}, QStringLiteral("C.D_ID, C.D_NAME"),
                     QStringLiteral("{ORDERS} A INNER JOIN C_DRIVER C ON A.RIDER_ID = C.D_ID"),
                     QStringLiteral("A.AGENCY_ID = '%s'"), {Value::OwnerId})},
         FormKind::None, true},

        {"/money_request_list.php", "충전금 요청", OwnerKind::StoreWhenCtype7,
         {{"", kRequestHeaders,
           QStringLiteral("SELECT A.UID, A.AMOUNT, A.MEMO, ") + kRequestState + QStringLiteral(", CONVERT(VARCHAR(16), A.WDATE, 120) "
           "FROM WEB_MONEY_REQUEST A WHERE A.REQ_ID = '%s' AND A.REQ_CTYPE = '%s' ORDER BY A.UID DESC"),
           {Value::OwnerId, Value::OwnerType}, {{1, moneyText}}, {0, 1}}},
         FormKind::MoneyRequest},
        {"/money_request2_list.php", "충전금확인(상점입금)", OwnerKind::Agency,
         {{"", QStringList{QStringLiteral("상점명")} + kRequestHeaders,
           QStringLiteral("SELECT B.COMNAME, A.UID, A.AMOUNT, A.MEMO, ") + kRequestState + QStringLiteral(", CONVERT(VARCHAR(16), A.WDATE, 120) "
           "FROM WEB_MONEY_REQUEST A INNER JOIN C_COMPANY B ON A.REQ_ID = B.COMID "
           "WHERE A.REQ_CTYPE = '7' AND B.CATE = '%s' ORDER BY A.UID DESC"),
           {Value::OwnerId}, {{2, moneyText}}, {1, 2}}}},

        {"/sys_tariff.php", "지역별 수수료 설정", OwnerKind::Agency,
         {{"거리별 배달요금",
           {QStringLiteral("상점명"), QStringLiteral("거리부터(km)"), QStringLiteral("거리까지(km)"), QStringLiteral("요금")},
           QStringLiteral("SELECT B.COMNAME, A.DISTANCE_S, A.DISTANCE_E, A.PRICE FROM C_COMPANY_DELIVERY A "
           "INNER JOIN C_COMPANY B ON A.COMID = B.COMID WHERE B.CATE = '%s' ORDER BY B.COMNAME, A.DISTANCE_S"),
           {Value::OwnerId}, {{3, moneyText}}, {1, 2, 3}},
          {"배달 지역",
           {QStringLiteral("상점명"), QStringLiteral("시도"), QStringLiteral("구"), QStringLiteral("동")},
           QStringLiteral("SELECT B.COMNAME, A.ADDR02_NM, A.ADDR04, A.ADDR18 FROM C_COMPANY_AREA A "
           "INNER JOIN C_COMPANY B ON A.COMID = B.COMID WHERE B.CATE = '%s' ORDER BY B.COMNAME, A.ADDR04, A.ADDR18"),
           {Value::OwnerId}},
          {"할증",
           {QStringLiteral("고정할증 시작(시)"), QStringLiteral("(분)"), QStringLiteral("종료(시)"), QStringLiteral("(분)"),
            QStringLiteral("고정할증 금액"), QStringLiteral("긴급할증"), QStringLiteral("긴급할증 금액")},
           QStringLiteral("SELECT EXTRA_CHARGE_FIXED_HOUR, EXTRA_CHARGE_FIXED_HOUR2, EXTRA_CHARGE_FIXED_EHOUR, "
           "EXTRA_CHARGE_FIXED_EHOUR2, EXTRA_CHARGE_FIXED_PRICE, EXTRA_CHARGE_URGENCY, EXTRA_CHARGE_URGENCY_PRICE "
           "FROM C_ENTERPRISE WHERE COMID = '%s'"),
           {Value::OwnerId}, {{4, moneyText}, {5, usedText}, {6, moneyText}}, {4, 6}}}},

        {"/c_driver_list.php", "기사관리", OwnerKind::Agency,
         {{"",
           {QStringLiteral("아이디"), QStringLiteral("성명"), QStringLiteral("연락처"), QStringLiteral("기사번호"),
            QStringLiteral("출근상태"), QStringLiteral("등록일")},
           QStringLiteral("SELECT A.D_ID, A.D_NAME, A.D_TEL, A.D_NUM, "
           "(SELECT CASE WHEN CONVERT(VARCHAR(10), WDATE, 120) != CONVERT(VARCHAR(10), GETDATE(), 120) THEN '퇴근' "
           "ELSE CASE WHEN WTYPE = '1' THEN '출근' ELSE '퇴근' END END FROM GOTOWORK "
           "WHERE UID = (SELECT MAX(UID) FROM GOTOWORK WHERE D_ID = A.D_ID AND D_CATE = A.D_CATE)), "
           "CONVERT(VARCHAR(10), A.WDATE, 120) FROM C_DRIVER A WHERE A.D_CATE = '%s' ORDER BY A.D_NAME"),
           {Value::OwnerId}}}},
        {"/c_company_list.php", "상점관리", OwnerKind::Agency,
         {{"",
           {QStringLiteral("아이디"), QStringLiteral("상점명"), QStringLiteral("대표자"), QStringLiteral("전화"),
            QStringLiteral("주소"), QStringLiteral("충전금"), QStringLiteral("계약콜수"), QStringLiteral("시작일"),
            QStringLiteral("종료일"), QStringLiteral("상태")},
           QStringLiteral("SELECT COMID, COMNAME, CEONAME, COMTEL, COMADDR, PRICE, CALL_COUNT, SDATE, EDATE, CSTATE "
           "FROM C_COMPANY WHERE CATE = '%s' ORDER BY COMNAME"),
           {Value::OwnerId}, {{5, moneyText}, {9, activeText}}, {5, 6}}}},
        {"/c_enterprise_list.php", "회사관리", OwnerKind::Agency,
         {{"", kCompanyHeaders, kCompanyColumns + QStringLiteral("WHERE CATE = '%s' ORDER BY COMNAME"), {Value::OwnerId},
           {{5, moneyText}, {6, activeText}}, {5}}}},
        {"/c_enterprise2_list.php", "회사관리", OwnerKind::Agency,
         {{"연합 대리점", kCompanyHeaders,
           kCompanyColumns + QStringLiteral("WHERE COMID IN (SELECT G_USERID FROM C_ENTERPRISE_GROUP WHERE G_TIME IN "
                                             "(SELECT G_TIME FROM C_ENTERPRISE_GROUP WHERE G_USERID = '%s')) "
                                             "ORDER BY COMNAME"),
           {Value::OwnerId}, {{5, moneyText}, {6, activeText}}, {5}}}},
        {"/c_area_addr.php", "자주사용하는 목적지 관리", OwnerKind::Agency,
         {{"",
           {QStringLiteral("상점명"), QStringLiteral("목적지"), QStringLiteral("구분"), QStringLiteral("간략주소"),
            QStringLiteral("좌표"), QStringLiteral("요금"), QStringLiteral("거리(km)")},
           QStringLiteral("SELECT B.COMNAME, A.AREA_ADDR, A.AREA_TYPE, A.AREA_SADDR, A.GPS, A.PRICE, A.GPS_LENGTH "
           "FROM C_COMPANY_ADDR A INNER JOIN C_COMPANY B ON A.STORE_ID = B.COMID WHERE B.CATE = '%s' "
           "ORDER BY B.COMNAME, A.AREA_ADDR"),
           {Value::OwnerId}, {{5, moneyText}}, {5, 6}}}},
    };
    return specs;
}

const PageSpec *specOf(const QString &path)
{
    // A linear search with an exact comparison, so a different case or a missing or extra trailing
    // slash finds no page.
    for (const PageSpec &spec : pageSpecs())
        if (path == QLatin1String(spec.path))
            return &spec;
    return nullptr;
}

struct Month {
    QDate first;
    // For example, month=202402 gives "2024-02-01 00:00:00" to "2024-03-01 00:00:00". December
    // rolls over into January of the next year.
    QString start() const { return first.toString(QStringLiteral("yyyy-MM-dd 00:00:00")); }
    QString end() const { return first.addMonths(1).toString(QStringLiteral("yyyy-MM-dd 00:00:00")); }
};

// "month=yyyymm" when valid, else the current month.
Month monthOf(const Params &query, const QDate &today)
{
    // Exactly six digits after trimming are required. "202413" matches the pattern but builds an
    // invalid QDate, so it falls back to the current month.
    static const QRegularExpression yyyymm(QStringLiteral("^(\\d{4})(\\d{2})$"));
    const QRegularExpressionMatch m = yyyymm.match(query.value(QStringLiteral("month")).trimmed());
    if (m.hasMatch()) {
        const QDate first(m.captured(1).toInt(), m.captured(2).toInt(), 1);
        if (first.isValid())
            return {first};
    }
    return {QDate(today.year(), today.month(), 1)};
}

PartyLookup findOwner(WebDb &db, OwnerKind kind, const Params &query)
{
    // The sales pages take store_id. Every other kind reads adm_id, and only StoreWhenCtype7 looks
    // at adm_ctype, which must be exactly "7".
    if (kind == OwnerKind::StoreById)
        return findStore(db, query.value(QStringLiteral("store_id")));
    const QString id = query.value(QStringLiteral("adm_id"));
    const bool store = kind == OwnerKind::Store
        || (kind == OwnerKind::StoreWhenCtype7 && query.value(QStringLiteral("adm_ctype")) == QLatin1String("7"));
    return store ? findStore(db, id) : findAgency(db, id);
}

struct SectionRows {
    bool ok = true;
    QList<QStringList> rows;
};

// One value per entry of s.values, in order. A section with no values gets an empty list.
QStringList valuesFor(const Section &s, const Party &owner, const Month &month)
{
    QStringList out;
    for (Value v : s.values) {
        switch (v) {
        case Value::OwnerId: out << owner.id; break;
        case Value::OwnerType: out << owner.type; break;
        case Value::MonthStart: out << month.start(); break;
        case Value::MonthEnd: out << month.end(); break;
        }
    }
    return out;
}

// Adds the archive's rows to the current ones by key, then a total row.
QList<QStringList> sumsByKey(const QList<QList<QStringList>> &parts, int keyColumns)
{
    // Keyed by the first keyColumns cells. QMap sorts its keys, so the merged rows come out in key
    // order (for example dates ascending), not in query order.
    QMap<QStringList, QStringList> merged;
    for (const QList<QStringList> &rows : parts) {
        for (const QStringList &row : rows) {
            const QStringList key = row.mid(0, keyColumns);
            QStringList &into = merged[key];
            // The first row seen for a key is taken whole, key cells included. Later rows for that
            // key add their sums column by column.
            if (into.isEmpty()) {
                into = row;
                continue;
            }
            for (int i = keyColumns; i < row.size(); ++i)
                into[i] = QString::number(into[i].toLongLong() + row[i].toLongLong());
        }
    }
    QList<QStringList> out = merged.values();
    if (out.isEmpty())
        return out;
    // The total row has "합계" in column 0 and leaves the other key cells blank. Each sum column
    // holds the sum over all merged rows.
    QStringList total(out.first().size());
    total[0] = QStringLiteral("합계");
    for (int i = keyColumns; i < total.size(); ++i) {
        qlonglong sum = 0;
        for (const QStringList &row : out)
            sum += row[i].toLongLong();
        total[i] = QString::number(sum);
    }
    // The total comes after the sorted rows. renderSection formats its money columns like any
    // other row.
    out << total;
    return out;
}

SectionRows readSection(WebDb &db, const Section &s, const Party &owner, const Month &month)
{
    const QStringList values = valuesFor(s, owner, month);
    // Only settlement sections run twice. The others run once with an empty table name, which
    // their statements never use because they have no {ORDERS} marker.
    const QStringList tables = s.keyColumns > 0 ? QStringList{QStringLiteral("ORDERS"), QStringLiteral("ORDERS_OLD")}
                                                 : QStringList{QString()};
    QList<QList<QStringList>> parts;
    for (const QString &table : tables) {
        QString sql = s.sql;
        // replace works on the local copy, so s.sql keeps its marker for the next table.
        const db::QueryResult r = db.run(sql.replace(QStringLiteral("{ORDERS}"), table), values);
        // One failing statement fails the whole section, and managementPage turns that into a 500
        // page.
        if (!r.ok)
            return {false, {}};
        parts << r.rows.toLists();
    }
    return {true, s.keyColumns > 0 ? sumsByKey(parts, s.keyColumns) : parts.first()};
}

QString renderSection(const Section &s, const QList<QStringList> &rows)
{
    HtmlTable table;
    table.headers = s.headers;
    table.rightAligned = s.numbers;
    for (QStringList row : rows) {
        for (auto it = s.formats.cbegin(); it != s.formats.cend(); ++it)
            if (it.key() < row.size())
                row[it.key()] = it.value()(row[it.key()]);
        table.rows << row;
    }
    const QString heading = QString::fromUtf8(s.heading);
    return (heading.isEmpty() ? QString() : QStringLiteral("<h2 style=\"font-size:15px\">%1</h2>").arg(htmlEscape(heading)))
        + table.toHtml() + QLatin1Char('\n');
}

QString hidden(const QString &name, const QString &value)
{
    return QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">").arg(htmlEscape(name), htmlEscape(value));
}

QString ownerFields(const Params &query)
{
    QString fields;
    // Carries the owner's keys through the month form and the entry forms, so the next request
    // finds the same owner. Keys absent from the query are not added.
    for (const char *key : {"adm_id", "adm_ctype", "store_id", "comnumber"})
        if (query.contains(QLatin1String(key)))
            fields += hidden(QLatin1String(key), query.value(QLatin1String(key)));
    return fields;
}

QString monthForm(const PageSpec &spec, const Params &query, const Month &month)
{
    return QStringLiteral("<form class=\"bar\" method=\"get\" action=\"%1\">%2"
                          "<label>조회월 <input type=\"text\" name=\"month\" size=\"7\" value=\"%3\"></label>"
                          " <button type=\"submit\">조회</button></form>\n")
        .arg(htmlEscape(QString::fromLatin1(spec.path)), ownerFields(query),
             month.first.toString(QStringLiteral("yyyyMM")));
}

QString entryForm(const PageSpec &spec, const Params &query)
{
    const QString action = htmlEscape(QString::fromLatin1(spec.path));
    switch (spec.form) {
    case FormKind::None: return {};
    case FormKind::Notice:
        return QStringLiteral("<form class=\"bar\" method=\"post\" action=\"%1\">%2"
                              "<input type=\"text\" name=\"title\" size=\"30\" maxlength=\"200\" placeholder=\"제목\" required>"
                              "<input type=\"text\" name=\"content\" size=\"60\" maxlength=\"4000\" placeholder=\"내용\">"
                              " <button type=\"submit\">공지 등록</button></form>\n")
            .arg(action, ownerFields(query));
    case FormKind::MoneyRequest:
        return QStringLiteral("<form class=\"bar\" method=\"post\" action=\"%1\">%2"
                              "<input type=\"number\" name=\"amount\" min=\"1\" max=\"100000000\" placeholder=\"금액(원)\" required>"
                              "<input type=\"text\" name=\"memo\" size=\"40\" maxlength=\"200\" placeholder=\"메모\">"
                              " <button type=\"submit\">충전 요청</button></form>\n")
            .arg(action, ownerFields(query));
    }
    return {};
}

bool storeReadsAgencyPage(const PageSpec &spec, const Party &owner, const SessionIdentity &who)
{
    // A store's session may read an agency's page only when the spec sets storesRead. An owner of
    // type "7" is not affected by this check.
    return who.role == SessionRole::Store && owner.type != QLatin1String("7") && !spec.storesRead;
}

std::optional<Reply> ownerRefusal(WebDb &db, const PageSpec &spec, const PartyLookup &owner, const SessionIdentity &who)
{
    const QString title = QString::fromUtf8(spec.title);
    switch (owner.status) {
    case LookupStatus::Found:
        // A found owner must be within the session's reach and must not be an agency page barred
        // to stores. Both refusals read the same 403.
        if (!reaches(db, who, owner.party) || storeReadsAgencyPage(spec, owner.party, who))
            return messagePage(403, title, outsideReachText());
        return std::nullopt;
    case LookupStatus::Missing: return messagePage(404, title, QStringLiteral("등록되지 않은 아이디입니다."));
    // A failed lookup falls through to the 500 page below.
    case LookupStatus::Failed: break;
    }
    return messagePage(500, title, QStringLiteral("자료를 읽지 못했습니다."));
}

} // namespace

QStringList managementPagePaths()
{
    QStringList paths;
    for (const PageSpec &spec : pageSpecs())
        paths << QString::fromLatin1(spec.path);
    return paths;
}

QStringList managementFormPaths()
{
    QStringList paths;
    for (const PageSpec &spec : pageSpecs())
        if (spec.form != FormKind::None)
            paths << QString::fromLatin1(spec.path);
    return paths;
}

Reply managementPage(WebDb &db, const QString &path, const Params &query, const QDate &today,
                     const SessionIdentity &who)
{
    const PageSpec *spec = specOf(path);
    if (!spec)
        return messagePage(404, QStringLiteral("페이지 없음"), QStringLiteral("없는 페이지입니다."));
    const QString title = QString::fromUtf8(spec->title);
    // The owner is resolved and checked before anything else is read, so a refused or unknown id
    // never runs the page's statements.
    const PartyLookup owner = findOwner(db, spec->owner, query);
    if (const std::optional<Reply> refused = ownerRefusal(db, *spec, owner, who))
        return *refused;

    const Month month = monthOf(query, today);
    // The line names the owner as the database returned it, not as the query typed it.
    QString body = QStringLiteral("<p class=\"info\">%1 (%2)</p>\n").arg(htmlEscape(owner.party.name), htmlEscape(owner.party.id));
    if (spec->monthly)
        body += monthForm(*spec, query, month);
    body += entryForm(*spec, query);
    for (const Section &s : spec->sections) {
        const SectionRows rows = readSection(db, s, owner.party, month);
        // One failing section discards everything already rendered and answers 500 for the whole
        // page.
        if (!rows.ok)
            return messagePage(500, title, QStringLiteral("자료를 읽지 못했습니다."));
        body += renderSection(s, rows.rows);
    }
    return Reply::html(200, htmlPage(title, body));
}

namespace {

// The 303 after a successful post makes the browser GET the page, so reloading it does not post
// again. Only adm_id and adm_ctype are carried back.
Reply seeOther(const QString &path, const Params &form)
{
    QUrlQuery back;
    back.addQueryItem(QStringLiteral("adm_id"), form.value(QStringLiteral("adm_id")));
    back.addQueryItem(QStringLiteral("adm_ctype"), form.value(QStringLiteral("adm_ctype")));
    Reply r = Reply::text(303, QStringLiteral("OK"));
    // For example "/notice_list.php?adm_id=a1&adm_ctype=3".
    r.location = path + QLatin1Char('?') + back.toString(QUrl::FullyEncoded);
    return r;
}

std::optional<QString> fieldError(const QString &value, int maxLength, bool required, const QString &name)
{
    // A whitespace-only value counts as empty. Length is measured on the untrimmed value in UTF-16
    // units, so 201 characters fail a limit of 200.
    if (required && value.trimmed().isEmpty())
        return name + QStringLiteral("을(를) 입력하세요.");
    if (value.size() > maxLength)
        return name + QStringLiteral("이(가) 너무 깁니다.");
    return std::nullopt;
}

Reply insertOrRefuse(WebDb &db, const QString &title, const QString &statement, const QStringList &values,
                     const QString &path, const Params &form)
{
    const db::QueryResult r = db.run(statement, values);
    if (!r.ok)
        return messagePage(500, title, QStringLiteral("저장하지 못했습니다."));
    return seeOther(path, form);
}

} // namespace

Reply managementForm(WebDb &db, const QString &path, const Params &form, const SessionIdentity &who)
{
    const PageSpec *spec = specOf(path);
    // A page without a form answers 405 to a post, the same as an unknown path.
    if (!spec || spec->form == FormKind::None)
        return messagePage(405, QStringLiteral("페이지 없음"), QStringLiteral("이 페이지는 등록을 받지 않습니다."));
    const QString title = QString::fromUtf8(spec->title);
    const PartyLookup owner = findOwner(db, spec->owner, form);
    if (const std::optional<Reply> refused = ownerRefusal(db, *spec, owner, who))
        return *refused;

    if (spec->form == FormKind::Notice) {
        const QString noticeTitle = form.value(QStringLiteral("title"));
        const QString content = form.value(QStringLiteral("content"));
        // The limits match the form's maxlength attributes of 200 and 4000. A post that exceeds
        // them is refused with 400.
        if (auto e = fieldError(noticeTitle, 200, true, QStringLiteral("제목")))
            return messagePage(400, title, *e);
        if (auto e = fieldError(content, 4000, false, QStringLiteral("내용")))
            return messagePage(400, title, *e);
        // Title and content are stored trimmed, as N'' Unicode literals. The agency id comes from
        // the database lookup, not from the form.
        return insertOrRefuse(db, title,
                              QStringLiteral("INSERT INTO WEB_NOTICE (AGENCY_ID, TITLE, CONTENT, WDATE) "
                                             "VALUES ('%s', N'%s', N'%s', GETDATE())"),
                              {owner.party.id, noticeTitle.trimmed(), content.trimmed()}, path, form);
    }
    const QString amountText = form.value(QStringLiteral("amount")).trimmed();
    const std::optional<QString> amount = sqlNumber(amountText);
    // sqlNumber must give a value, and the amount must lie between 1 and 100000000, the same range
    // as the form's min and max. "0" or "100000001" is refused.
    if (!amount || amountText.toLongLong() < 1 || amountText.toLongLong() > 100000000)
        return messagePage(400, title, QStringLiteral("금액은 1원부터 100,000,000원까지 입력하세요."));
    const QString memo = form.value(QStringLiteral("memo"));
    if (auto e = fieldError(memo, 200, false, QStringLiteral("메모")))
        return messagePage(400, title, *e);
    // REQ_CTYPE is the owner's type from the lookup. STATE starts at "0", which kRequestState
    // shows as 요청 until it is set to "1".
    return insertOrRefuse(db, title,
                          QStringLiteral("INSERT INTO WEB_MONEY_REQUEST (REQ_ID, REQ_CTYPE, AMOUNT, MEMO, STATE, WDATE) "
                                         "VALUES ('%s', '%s', %s, N'%s', '0', GETDATE())"),
                          {owner.party.id, owner.party.type, *amount, memo.trimmed()}, path, form);
}

} // namespace qx::web
