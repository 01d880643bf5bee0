#include "request_handler.h"
#include "answer.h"
#include "envelope.h"
#include "frame_codec.h"
#include "service_error.h"

namespace qx::mw {
namespace {

QList<QByteArray> toFrames(const QList<QByteArray> &bodies)
{
    QList<QByteArray> frames;
    frames.reserve(bodies.size());
    for (const QByteArray &body : bodies)
        frames.append(encodeFrame(kRequestCode, body));
    return frames;
}

} // namespace

HandledRequest handleRequest(QByteArrayView body, RequestExecutor &executor, int pageSize)
{
    HandledRequest handled;
    const EnvelopeParse parse = parseEnvelope(body);
    handled.clientKey = parse.envelope.clientKey;
    if (!parse.ok) {
        handled.errorCode = parse.errorCode;
        handled.errorMessage = parse.errorMessage;
        handled.frames = {encodeFrame(kRequestCode, buildErrorAnswer(handled.clientKey, parse.errorCode, parse.errorMessage))};
        return handled;
    }
    const ExecResult result = executor.run(parse.envelope.query);
    handled.errorCode = result.ok ? ServiceError::Ok : result.errorCode;
    handled.errorMessage = result.errorMessage;
    handled.frames = toFrames(buildAnswerPages(handled.clientKey, parse.envelope.mode, result, pageSize));
    return handled;
}

QByteArray pingAnswerFrame()
{
    return encodeFrame(kPingCode, kPingCode);
}

QByteArray frameErrorAnswer(const QString &message)
{
    return encodeFrame(kRequestCode, buildErrorAnswer(QString(), ServiceError::BadFrame, message));
}

} // namespace qx::mw
