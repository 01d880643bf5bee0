// The outbox of delivery requests: the time from the link's return to an
// empty outbox, for requests typed while the line was down. Each request
// goes as the desk sends it: the store's gates asked again (hours, calls,
// charge), the insert with its key, the order read by its key. Runs the real
// middleware in-process on loopback over the demo database (PostgreSQL when
// QX_PG_CONNINFO is set). Usage: outbox_bench [requests] [rounds] [page pause ms]
#include "bench_database.h"
#include "bench_middleware.h"
#include "bench_stats.h"

#include "core/envelopes.h"
#include "core/paths.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/sound_player.h"
#include "core/statements/desk_statements.h"
#include "core/web_poster.h"
#include "store/management_pages.h"
#include "orderdesk/outbox_sender.h"
#include "store/business_checks.h"
#include "store/quick_entry/store_outbox_gate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QUuid>
#include <cstdio>

namespace {

class NoSound : public qx::SoundPlayer {
public:
    void play(int) override {}
};

class NoWeb : public qx::WebPoster {
public:
    std::optional<QByteArray> postForm(const QUrl &, const QByteArray &) override { return std::nullopt; }
};

// The demo agency open all day and the demo store with calls and charge to
// spare, so that every request passes its gates whenever the bench runs.
bool openForBusiness(QSqlDatabase &db, QString *error)
{
    QSqlQuery q(db);
    for (const char *sql : {"UPDATE C_ENTERPRISE SET OPERATING_HOUR = '00', OPERATING_HOUR2 = '00', "
                            "OPERATING_EHOUR = '23', OPERATING_EHOUR2 = '59'",
                            "UPDATE C_COMPANY SET CALL_COUNT = 1000000, PRICE = 100000000 WHERE COMID = 'demo01'"})
        if (!q.exec(QString::fromLatin1(sql)))
            return *error = q.lastError().text(), false;
    return true;
}

// Every key sent, to count the orders stored for each afterwards.
QStringList g_keys;

qx::orderdesk::StoreOrderInsert typedRequest(const qx::TUSER_INFO &s, int number)
{
    qx::orderdesk::StoreOrderInsert o;
    o.soleAgencyId = s.ComID;
    o.agencyId = s.AgencyID;
    o.storeId = s.StoreID;
    o.storeAddr = o.startCustomAddr = s.StoreAddress;
    o.storePosition = o.startCustomPosition = s.StorePosition;
    o.startCustom = s.StoreName;
    o.arriveCustom = o.arriveCustomAddr = QStringLiteral("서울특별시 강남구 역삼동 %1").arg(100 + number);
    o.arriveCustomAddr2 = QStringLiteral("101동 %1호").arg(1000 + number);
    o.arriveCustomPosition = QStringLiteral("37.5012,127.0357");
    o.emTel = QStringLiteral("010%1").arg(30000000 + number);
    o.productFee = 18000;
    o.deliveryFee = 3500;
    o.orderBuyType = 1;
    o.operatingTime = QStringLiteral("10");
    o.orderProduct = QStringLiteral("면");
    o.groupOrder = QStringLiteral("0");
    o.storeCard = QStringLiteral("0");
    o.orderLength = QStringLiteral("0.87");
    o.requestKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    g_keys << o.requestKey;
    return o;
}

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort(); // closed again as the probe goes
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int requests = argc > 1 ? atoi(argv[1]) : 50;
    const int rounds = argc > 2 ? atoi(argv[2]) : 5;
    const int pagePauseMs = argc > 3 ? atoi(argv[3]) : 15; // the program's own pause after each answer page

    QTemporaryDir dir;
    const qx::ProgramPaths paths = qx::programPaths(dir.path(), QDate::currentDate());
    qx::preparePaths(paths);
    BenchDatabase database;
    QString error;
    if (!database.create(BenchDatabase::postgresRequested(), openForBusiness, &error)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return 1;
    }
    BenchMiddleware middleware;
    if (!middleware.start(database.config(), qx::Program::Store, QStringLiteral("demo01,1234"), pagePauseMs, &error)) {
        std::fprintf(stderr, "middleware: %s\n", qPrintable(error));
        return 1;
    }
    qx::ProgramContext &context = middleware.context();
    const QString serverPort = context.channel.server().PORT;

    NoSound player;
    qx::TUSER_SET userSet;
    qx::ProgramSounds sounds(player, userSet);
    NoWeb web;
    qx::store::BusinessChecks checks(context.session.user, context.requests, sounds, web,
                                     qx::store::managementServerBase(qx::DeploymentSettings{}));
    qx::store::StoreOutboxGate gate(checks, context.session);
    qx::orderdesk::RequestOutbox outbox(dir.filePath(qx::orderdesk::RequestOutbox::FileName));
    qx::orderdesk::OutboxSender sender(outbox, context.requests, gate, context.session.user);
    QObject::connect(&context.channel, &qx::Tdm::linkRestored, &sender, &qx::orderdesk::OutboxSender::flush, Qt::QueuedConnection);

    QList<double> emptied;
    for (int round = 0; round < rounds; ++round) {
        // The line goes down: a request finds no server, and the clerk types on.
        context.channel.SockDisconnect();
        context.channel.setServer(QStringLiteral("127.0.0.1"), QString::number(closedPort()));
        [[maybe_unused]] const QString lost = context.requests.select(qx::statements::ServerTime.text());
        for (int i = 0; i < requests; ++i)
            sender.submit(typedRequest(context.session.user, round * requests + i), false);
        if (sender.waitingCount() != requests) {
            std::fprintf(stderr, "%d requests wait, not %d\n", sender.waitingCount(), requests);
            return 1;
        }

        // The line is back: the board's next poll is answered, and the outbox empties.
        context.channel.setServer(QStringLiteral("127.0.0.1"), serverPort);
        QElapsedTimer timer;
        timer.start();
        [[maybe_unused]] const QString poll = context.requests.select(qx::statements::ServerTime.text());
        while (sender.waitingCount() > 0 && timer.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        emptied << timer.nsecsElapsed() / 1e6;
        if (!sender.entries().isEmpty()) {
            std::fprintf(stderr, "the outbox did not empty: %lld left\n", qint64(sender.entries().size()));
            return 1;
        }
    }
    int storedOnce = 0;
    for (const QString &key : std::as_const(g_keys))
        storedOnce += qx::readAnswer({context.requests.select(qx::orderdesk::storeOrderByKeyStatement(
                                          context.session.user.StoreID, key))})
                          .valueOr({})
                          .size()
                   == 1;
    const Stats stats = statsOf(emptied);
    std::sort(emptied.begin(), emptied.end());
    std::printf("outbox of %d requests on %s, page pause %d ms, %d rounds: link back to an empty outbox "
                "median %.1f ms (min %.1f, max %.1f, mean %.1f); %d of %lld requests stored exactly once\n",
                requests, BenchDatabase::postgresRequested() ? "PostgreSQL" : "SQLite", pagePauseMs, rounds, stats.p50,
                emptied.first(), emptied.last(), stats.mean, storedOnce, qint64(g_keys.size()));
    return 0;
}
