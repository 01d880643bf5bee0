#pragma once
#include "request_executor.h"
#include "request_guard.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace qx::mw {

// The workers an admitted request was left to; no answer yet.
enum class PassedTo { None, Logins, Heavy };

struct HandledRequest {
    QList<QByteArray> frames; // the answer, ready for the wire
    QString errorCode;        // "0000" or the code answered
    QString errorMessage;
    QString clientKey;
    PassedTo passedTo = PassedTo::None;
};

struct RequestOrigin {
    QString name;    // the connection, for the log
    QString address; // the peer's address
};

// What a worker leaves to workers of their own once admitted: logins, so a
// desk's statement never waits behind an Argon2id; heavy statements, so a
// change check never waits behind an agency's board.
struct Handoffs {
    bool logins = false;
    bool heavy = false;
};

// Turns one request body into its answer frames: reads the envelope, lets
// `guard` admit it, runs its SQL text through `executor` and lays out the rows.
HandledRequest handleRequest(QByteArrayView body, const RequestOrigin &origin, RequestGuard &guard,
                             RequestExecutor &executor, int pageSize, Handoffs handoffs = {});

// The frame answering a ping.
QByteArray pingAnswerFrame();

// The frame answering a request that could not be read as a frame body.
QByteArray frameErrorAnswer(const QString &message);
// A frame carrying only an error code and its message.
QByteArray errorAnswerFrame(const QString &code, const QString &message, const QString &clientKey = QString());

} // namespace qx::mw
