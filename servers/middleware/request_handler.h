#pragma once
#include "request_executor.h"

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

// Turns one request body into its answer frames: reads the envelope, runs
// its SQL text through `executor` and lays out the rows.
HandledRequest handleRequest(QByteArrayView body, RequestExecutor &executor, int pageSize);

// The frame answering a ping.
QByteArray pingAnswerFrame();

// The frame answering a request that could not be read as a frame body.
QByteArray frameErrorAnswer(const QString &message);

} // namespace qx::mw
