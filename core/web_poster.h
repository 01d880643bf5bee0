#pragma once
#include <QByteArray>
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
// Sends the session token of the login with every post.
class NetworkWebPoster final : public WebPoster {
public:
    static constexpr int DefaultTimeoutMs = 3000;
    explicit NetworkWebPoster(int timeoutMs = DefaultTimeoutMs) : m_timeoutMs(timeoutMs) {}
    std::optional<QByteArray> postForm(const QUrl &url, const QByteArray &form) override;

private:
    int m_timeoutMs;
};

} // namespace qx
