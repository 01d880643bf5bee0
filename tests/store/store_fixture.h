#pragma once
// The store program's world for integration tests: the real middleware over
// a fresh central database holding one agency and one store, the client
// logged in as that store, a management web server stub for the load state,
// a settable clock and recording message boxes.
#include "http_stub.h"
#include "live_middleware.h"
#include "recording_presenter.h"

#include "core/clock.h"
#include "core/program_context.h"

#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

struct StoreFixture {
    static inline const QString Agency = QStringLiteral("agency01");
    static inline const QString Store = QStringLiteral("store01");
    static inline const QString Password = QStringLiteral("pw01");

    // 2024-06-15 12:00 unless a test moves it.
    qx::ManualClock clock{QDateTime(QDate(2024, 6, 15), QTime(12, 0))};
    HttpStub web;
    RecordingPresenter boxes;
    QTemporaryDir programDir;
    // The store program's context in the program directory.
    qx::ProgramContext context{qx::programPaths(programDir.path(), clock.now().date())};
    std::unique_ptr<LiveMiddleware> live;

    // Statements the test sends itself to check the database (see
    // LiveMiddleware::Options::probes); set before start().
    QStringList probes;
    // The middleware refuses what its firewall catches, as deployed (the
    // refusals a test provokes are expected); set before start().
    bool protect = false;

    // Starts everything; false (with the reason) when the backend is missing.
    bool start(QString *skipReason);
    ~StoreFixture();

    // The agency and store rows, with column values overriding the defaults.
    bool addAgency(const QVariantMap &columns = {});
    bool addStore(const QVariantMap &columns = {});
    // `count` orders of the store in `state`, created at `when` (in the
    // live table or the archive).
    bool addOrders(int count, int state, const QDateTime &when, bool archived = false);
    // Connects the channel and fills the session as the store login does.
    bool logIn();
};

// Starts a StoreFixture in `fixture`, skipping the test when the backend is
// not available and failing it when the rows cannot be written.
#define QX_START_STORE_FIXTURE(fixture)                                                           \
    do {                                                                                          \
        QString skipReason;                                                                       \
        if (!(fixture).start(&skipReason)) {                                                      \
            if (!(fixture).live)                                                                  \
                QSKIP(qPrintable(skipReason));                                                    \
            QFAIL(qPrintable(skipReason));                                                        \
        }                                                                                         \
    } while (false)
