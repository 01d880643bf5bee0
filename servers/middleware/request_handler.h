#pragma once
#include "request_executor.h"
#include "request_guard.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace qx::mw {

struct HandledRequest {
    QList<QByteArray> frames; // the answer, ready for the wire
    QString errorCode;        // "0000" or the code answered
    QString errorMessage;
    QString clientKey;
    bool loginPassed = false; // an admitted login left for the login workers: no answer yet
};

struct RequestOrigin {
    QString name;    // the connection, for the log
    QString address; // the peer's address
};

// Whether a worker checks passwords itself or leaves admitted logins to
// workers of their own, so a desk's statement never waits behind an Argon2id.
enum class Logins { Run, Pass };

// Turns one request body into its answer frames: reads the envelope, lets
// `guard` admit it, runs its SQL text through `executor` and lays out the rows.
HandledRequest handleRequest(QByteArrayView body, const RequestOrigin &origin, RequestGuard &guard,
                             RequestExecutor &executor, int pageSize, Logins logins = Logins::Run);

// The frame answering a ping.
QByteArray pingAnswerFrame();

// The frame answering a request that could not be read as a frame body.
QByteArray frameErrorAnswer(const QString &message);
// A frame carrying only an error code and its message.
QByteArray errorAnswerFrame(const QString &code, const QString &message, const QString &clientKey = QString());

} // namespace qx::mw
