#pragma once
#include <QByteArray>
#include <QUrl>

#include <optional>

namespace qx {

// Form posts to the management web server.
class WebPoster {
public:
    virtual ~WebPoster() = default;
    // Posts `form` as "application/x-www-form-urlencoded" and returns the
    // whole body of a successful answer; nothing on any failure.
    virtual std::optional<QByteArray> postForm(const QUrl &url, const QByteArray &form) = 0;
};

// Blocking post through QNetworkAccessManager: waits in a local event loop
// that leaves user input alone, so the caller sees one synchronous step.
class NetworkWebPoster final : public WebPoster {
public:
    static constexpr int DefaultTimeoutMs = 3000;
    explicit NetworkWebPoster(int timeoutMs = DefaultTimeoutMs) : m_timeoutMs(timeoutMs) {}
    std::optional<QByteArray> postForm(const QUrl &url, const QByteArray &form) override;

private:
    int m_timeoutMs;
};

} // namespace qx
