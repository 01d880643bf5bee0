#pragma once
// The agency's day shared by the benchmarks: admin01's orders of today in
// every state (every 50th run by the allied agency admin02's riders), and
// the board statement its desk sends for them.
#include "agency/agency_board.h"
#include "no_questions.h"
#include "core/requests.h"
#include "core/web_poster.h"
#include "servers/db/korean_time.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

// Adds `count` orders of today to admin01's board, in one transaction.
inline bool addAgencyDay(QSqlDatabase &db, int count, QString *error)
{
    QSqlQuery insert(db);
    bool ok = db.transaction()
        && insert.prepare(QStringLiteral(
            "INSERT INTO ORDERS (WDATE, RECEIPT_TIME, SOLE_AGENCY_ID, STORE_ID, AGENCY_ID, DRIVER_AGENCY_ID, "
            "ORDER_STATE, START_CUSTOM, START_CUSTOM_ADDR, ARRIVE_CUSTOM, ARRIVE_CUSTOM_ADDR, ARRIVE_CUSTOM_ADDR2, "
            "EM_TEL, DELIVERY_FEE, PRODUCT_FEE, ORDER_BUY_TYPE, ORDER_BUY_TYPE_REAL, ORDER_BUY_CASH, "
            "ORDER_PRODUCT, ORDER_LENGTH, RIDER_ID, MANAGER, DELIVERY_MEMO) VALUES (?, ?, 'qxsole', 'demo01', "
            "'admin01', ?, ?, '역삼 짜장명가', '서울특별시 강남구 역삼동 823-17', '고객', ?, '101동 1203호', ?, ?, "
            "15000, ?, ?, '0', '면', 1.7, ?, '김주연', '문 앞에 두세요')"));
    const QDateTime dayStart(qx::db::koreanNow().date(), QTime(0, 0));
    for (int i = 0; ok && i < count; ++i) {
        const int state = 1 + i % 10;
        const QString at = qx::db::sqlDateTime(dayStart.addSecs(qint64(i) * 86000 / count));
        insert.addBindValue(at);
        insert.addBindValue(at);
        insert.addBindValue(i % 50 == 0 ? QStringLiteral("admin02") : QString());
        insert.addBindValue(state);
        insert.addBindValue(QStringLiteral("서울 강남구 역삼동 %1-%2").arg(100 + i % 700).arg(i % 40));
        insert.addBindValue(QStringLiteral("010%1").arg(20000000 + i));
        insert.addBindValue(3000 + 500 * (i % 5));
        insert.addBindValue(1 + i % 3);
        insert.addBindValue(i % 6);
        insert.addBindValue(state >= 5 ? QStringLiteral("rider01") : QString());
        ok = insert.exec();
    }
    if (!ok && error && error->isEmpty())
        *error = insert.lastError().isValid() ? insert.lastError().text() : db.lastError().text();
    return ok && db.commit();
}

class NoWeb : public qx::WebPoster {
public:
    std::optional<QByteArray> postForm(const QUrl &, const QByteArray &) override { return std::nullopt; }
};

// Requests nobody answers: a board that only builds its statement.
class NoRequests : public qx::Requests {
public:
    QString select(const QString &, int, const QString &) override { return {}; }
    QStringList selectPages(const QString &, int) override { return {}; }
    QString execute(const QString &, const QString &) override { return {}; }
};

inline const qx::agency::AgencySession kBenchAgency{QStringLiteral("admin01"), {}, QStringLiteral("admin01"), {}, {}, {}};

// The statement an agency's board sends on a full reload of today.
inline QString agencyBoardSql(const qx::agency::AgencySession &agency = kBenchAgency)
{
    NoWeb web;
    NoRequests requests;
    NoQuestions noQuestions;
    qx::agency::AgencyBoard probe(agency, requests, web, {}, noQuestions);
    const QDate today = qx::db::koreanNow().date();
    probe.setWorkDay(today, today, QStringLiteral("00"), QStringLiteral("23"));
    return probe.boardQuery();
}
