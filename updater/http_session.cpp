/*
 * Performs each GET or HEAD synchronously by spinning a local event loop until the reply finishes,
 * so callers get a finished result while the window stays responsive. Every request is built by
 * requestFor, which bypasses the cache, refuses compression and sets the stall timeout. During a
 * GET, a drain step copies the body into the caller's sink block by block as data arrives. It
 * stops the reply on an error status, an oversized body or a failed write, and once the reply ends
 * the flags it set decide the outcome.
 */
#include "http_session.h"
#include "update_rules.h"

#include <QEventLoop>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace qx::updater {

namespace {

// Returns at once if the reply has already finished, because finished would not be emitted again
// and the loop would never quit.
void waitForFinished(QNetworkReply &reply)
{
    if (reply.isFinished())
        return;
    QEventLoop loop;
    QObject::connect(&reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
}

bool isSuccessStatus(const QNetworkReply &reply)
{
    // A missing status reads as 0, so an answer without an HTTP status never counts as success.
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status < 300;
}

std::optional<qint64> contentLengthOf(const QNetworkReply &reply)
{
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid())
        return std::nullopt;
    return length.toLongLong();
}

QString failureText(const QNetworkReply &reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? QStringLiteral("HTTP %1").arg(status.toInt()) : reply.errorString();
}

} // namespace

QNetworkRequest HttpSession::requestFor(const QUrl &url) const
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Compressed bodies would not match the announced length we check.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setTransferTimeout(StallTimeoutMs);
    return request;
}

HttpSession::Transfer HttpSession::get(const QUrl &url, QIODevice &sink, const BlockCallback &onBlock, qint64 maxBytes)
{
    // The unique_ptr deletes the reply on every return path.
    const std::unique_ptr<QNetworkReply> reply(m_network.get(requestFor(url)));
    Transfer transfer;
    bool stopped = false;
    bool sinkFailed = false;
    bool tooLarge = false;
    const auto drain = [&] {
        if (stopped)
            return;
        if (!isSuccessStatus(*reply)) {
            stopped = true; // an error page is not the file
            return;
        }
        while (reply->bytesAvailable() > 0) {
            const QByteArray block = reply->read(DownloadBlockSize);
            // Checked before writing, so the sink never holds more than maxBytes: with maxBytes
            // 1024 and 1000 bytes stored, a 100-byte block aborts the reply.
            if (maxBytes > 0 && transfer.received + block.size() > maxBytes) {
                stopped = tooLarge = true;
                reply->abort();
                return;
            }
            if (sink.write(block) != block.size()) {
                stopped = sinkFailed = true;
                reply->abort();
                return;
            }
            transfer.received += block.size();
            if (onBlock)
                onBlock(transfer.received);
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), drain);
    waitForFinished(*reply);
    // One last drain picks up bytes that arrived with or after the final readyRead.
    drain();

    // A failed status wins over every other flag and leaves the outcome NotOpened, with the HTTP
    // code as text or, when there is none, the network error.
    if (!isSuccessStatus(*reply)) {
        transfer.error = failureText(*reply);
    } else if (tooLarge) {
        transfer.outcome = Outcome::CutShort;
        transfer.error = QStringLiteral("larger than %1 bytes").arg(maxBytes);
    } else if (sinkFailed) {
        transfer.outcome = Outcome::CutShort;
        transfer.error = QStringLiteral("cannot write: ") + sink.errorString();
    } else if (reply->error() != QNetworkReply::NoError) {
        // Also a body that ends before its Content-Length.
        transfer.outcome = Outcome::CutShort;
        transfer.error = reply->errorString();
    } else {
        transfer.outcome = Outcome::Complete;
    }
    return transfer;
}

std::optional<qint64> HttpSession::announcedLength(const QUrl &url)
{
    const std::unique_ptr<QNetworkReply> reply(m_network.head(requestFor(url)));
    waitForFinished(*reply);
    if (reply->error() != QNetworkReply::NoError || !isSuccessStatus(*reply))
        return std::nullopt;
    return contentLengthOf(*reply);
}

} // namespace qx::updater
