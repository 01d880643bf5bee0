#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace qx {

// Form posts to the management web server.
class WebPoster {
public:
    // The header carrying the session token, which the web server requires
    // of every post that changes data.
    static constexpr char SessionHeader[] = "X-QX-Session";

    virtual ~WebPoster() = default;
    // Posts `form` as "application/x-www-form-urlencoded" and returns the
    // whole body of a successful answer; nothing on any failure.
    virtual std::optional<QByteArray> postForm(const QUrl &url, const QByteArray &form) = 0;
};

// Blocking post through QNetworkAccessManager: waits in a local event loop
// that leaves user input alone, so the caller sees one synchronous step.
// Sends the session's token (read at each post: a renewal replaces it).
class NetworkWebPoster final : public WebPoster {
public:
    static constexpr int DefaultTimeoutMs = 3000;
    explicit NetworkWebPoster(const QString &sessionToken, int timeoutMs = DefaultTimeoutMs)
        : m_sessionToken(sessionToken), m_timeoutMs(timeoutMs)
    {
    }
    std::optional<QByteArray> postForm(const QUrl &url, const QByteArray &form) override;

private:
    const QString &m_sessionToken;
    int m_timeoutMs;
};

} // namespace qx
