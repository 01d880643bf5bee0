#pragma once
// The agency desk's world for integration tests: the real middleware over a
// fresh central database with two allied agencies, two stores of the first
// and riders of both, the client channel connected, the clock held still,
// message boxes and web posts recorded.
#include "live_middleware.h"
#include "recording_presenter.h"

#include "agency/agency_session.h"
#include "core/clock.h"
#include "core/program_context.h"
#include "core/settings.h"
#include "core/web_poster.h"
#include "core/ui/notice_boxes.h"

#include <QTemporaryDir>
#include <memory>

class RecordingWebPoster : public qx::WebPoster {
public:
    struct Post {
        QUrl url;
        QByteArray form;
    };
    QList<Post> posts;
    std::optional<QByteArray> postForm(const QUrl &url, const QByteArray &form) override
    {
        posts << Post{url, form};
        return QByteArray("OK");
    }
};

// The state a board (the agency's or a store's) shows for an order; 0 when
// the order is not on it.
template <typename Board>
int stateShownOn(const Board &board, int uid)
{
    for (const auto &row : board.rows())
        if (row.uid == QString::number(uid))
            return row.state;
    return 0;
}

struct AgencyFixture {
    static inline const QString Agency = QStringLiteral("ag01");
    static inline const QString Allied = QStringLiteral("ag02");

    QTemporaryDir home;
    RecordingPresenter boxes;
    qx::BoxConfirmer confirmer; // asks through `boxes`, as the windows do
    RecordingWebPoster web;
    const QDateTime now{QDate(2026, 12, 13), QTime(12, 0, 30)};
    qx::ManualClock clock{now};
    // The agency program's context, its session the agency's.
    qx::ProgramContext context{qx::programPaths(home.path(), now.date())};
    std::unique_ptr<LiveMiddleware> live;
    int nextUid = 1;
    // The test's own statements that look into the database (set before start).
    QStringList probes;

    // Starts the middleware; false with the reason when the backend is missing
    // or the rows cannot be written.
    bool start(QString *reason);
    ~AgencyFixture();

    qx::agency::AgencySession session() const;
    // The dispatcher reads what `source` reports, as the windows show it.
    static void present(qx::NoticeSource &source)
    {
        QObject::connect(&source, &qx::NoticeSource::notice, &qx::presentNotice);
    }
    qx::DeploymentSettings settings() const;

    QString at(int minutesAgo) const;
    // An order of store st01 of the agency, `minutesAgo` before now; other
    // column values as SQL assignments ("RIDER_ID = 'r1', STORE_ID = ''").
    int addOrder(int state, int minutesAgo, const QString &assignments = {});
    bool exec(const QString &sql);
    // ORDER_STATE, CANCEL_TIME and FINISH_TIME of an order, joined by "/".
    QString orderInDatabase(int uid);
    // The records of a probe (declared in `probes`), fields joined by "/".
    QStringList probe(const QString &sql);
};

#define QX_START_AGENCY_FIXTURE(fixture)                                                          \
    do {                                                                                          \
        QString reason;                                                                           \
        if (!(fixture).start(&reason)) {                                                          \
            if (!(fixture).live)                                                                  \
                QSKIP(qPrintable(reason));                                                        \
            QFAIL(qPrintable(reason));                                                            \
        }                                                                                         \
    } while (false)
