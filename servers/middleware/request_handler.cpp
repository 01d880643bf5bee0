/*
 * Turns one framed request body into the frames that answer it, or into a mark that another pool
 * of workers takes it over. handleRequest parses the envelope, stamps it with the connection's
 * origin and asks the guard to admit it. It then either stops with a single error frame, hands the
 * request off as the Handoffs flags allow, or has the guard execute it and lays the rows out in
 * pages. Every answer frame here is encoded with kRequestCode; only the ping answer uses
 * kPingCode.
 */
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

// Logins are tested first, so a login verdict that is also heavy goes to the login workers; either
// kind runs here when its flag is off.
PassedTo passedTo(const GuardVerdict &verdict, Handoffs handoffs)
{
    if (verdict.login && handoffs.logins)
        return PassedTo::Logins;
    if (verdict.weight == Weight::Heavy && handoffs.heavy)
        return PassedTo::Heavy;
    return PassedTo::None;
}

} // namespace

HandledRequest handleRequest(QByteArrayView body, const RequestOrigin &origin, RequestGuard &guard,
                             RequestExecutor &executor, int pageSize, Handoffs handoffs)
{
    HandledRequest handled;
    EnvelopeParse parse = parseEnvelope(body);
    // Taken before the ok check, so even a parse failure answers with whatever client key was
    // read.
    handled.clientKey = parse.envelope.clientKey;
    if (!parse.ok) {
        handled.errorCode = parse.errorCode;
        handled.errorMessage = parse.errorMessage;
        handled.frames = {encodeFrame(kRequestCode, buildErrorAnswer(handled.clientKey, parse.errorCode, parse.errorMessage))};
        return handled;
    }
    // Set only after a successful parse and before admission, so the guard sees the connection's
    // name and address.
    parse.envelope.peer = origin.name;
    parse.envelope.address = origin.address;
    const GuardVerdict verdict = guard.admit(parse.envelope, executor);
    if (!verdict.run) {
        handled.errorCode = verdict.errorCode;
        handled.errorMessage = verdict.errorMessage;
        handled.frames = {encodeFrame(kRequestCode, buildErrorAnswer(handled.clientKey, verdict.errorCode, verdict.errorMessage))};
        return handled;
    }
    handled.passedTo = passedTo(verdict, handoffs);
    // A handed-off request returns with no frames and an empty error code; the worker it went to
    // answers.
    if (handled.passedTo != PassedTo::None)
        return handled;
    const GuardedResult guarded = guard.execute(verdict, parse.envelope, executor);
    const ExecResult &result = guarded.result;
    handled.errorCode = result.ok ? ServiceError::Ok : result.errorCode;
    handled.errorMessage = result.errorMessage;
    const AnswerHeader header(handled.clientKey, guarded.sessionToken, guarded.sessionLifetime, guarded.renewalToken);
    handled.frames = toFrames(buildAnswerPages(header, parse.envelope.mode, result, pageSize));
    return handled;
}

QByteArray pingAnswerFrame()
{
    return encodeFrame(kPingCode, kPingCode);
}

QByteArray frameErrorAnswer(const QString &message)
{
    return errorAnswerFrame(ServiceError::BadFrame, message);
}

QByteArray errorAnswerFrame(const QString &code, const QString &message, const QString &clientKey)
{
    return encodeFrame(kRequestCode, buildErrorAnswer(clientKey, code, message));
}

} // namespace qx::mw
