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
};

// Turns one request body from `peer` into its answer frames: reads the
// envelope, lets `guard` admit it, runs its SQL text through `executor` and
// lays out the rows.
HandledRequest handleRequest(QByteArrayView body, const QString &peer, RequestGuard &guard,
                             RequestExecutor &executor, int pageSize);

// The frame answering a ping.
QByteArray pingAnswerFrame();

// The frame answering a request that could not be read as a frame body.
QByteArray frameErrorAnswer(const QString &message);
// A frame carrying only an error code and its message.
QByteArray errorAnswerFrame(const QString &code, const QString &message);

} // namespace qx::mw
