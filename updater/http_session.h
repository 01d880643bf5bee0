#pragma once
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace qx::updater {

// Blocking HTTP requests for the update run: each call waits for its answer
// while window and network events keep running.
class HttpSession {
public:
    // A transfer that stalls this long is given up.
    static constexpr int StallTimeoutMs = 30000;

    enum class Outcome {
        Complete,  // the answer ended normally (a Content-Length it announces was met)
        NotOpened, // no answer, or an answer that is not a success
        CutShort,  // the body ended early, broke off or could not be stored
    };
    struct Transfer {
        Outcome outcome = Outcome::NotOpened;
        qint64 received = 0;
        QString error;
    };
    using BlockCallback = std::function<void(qint64 received)>;

    explicit HttpSession(QNetworkAccessManager &network) : m_network(network) {}

    // GET, always from the server (no cache), written to `sink` in blocks of
    // at most DownloadBlockSize bytes; `onBlock` runs after each block. An
    // answer without Content-Length ends when the line closes, which looks
    // complete: callers compare `received` with the HEAD request's length.
    // A body longer than `maxBytes` (when positive) is broken off: CutShort.
    Transfer get(const QUrl &url, QIODevice &sink, const BlockCallback &onBlock = {}, qint64 maxBytes = 0);
    // The length a HEAD request announces; nothing when unknown or failed.
    std::optional<qint64> announcedLength(const QUrl &url);

private:
    QNetworkRequest requestFor(const QUrl &url) const;

    QNetworkAccessManager &m_network;
};

} // namespace qx::updater
