/*
 * Installs a request interceptor on the default browser profile. It adds the session token header
 * to requests for the management web server's host and port. The interceptor keeps a reference to
 * the caller's token string, so each request sends whatever that string holds at the time.
 */
#include "session_header.h"

#include "core/web_poster.h"

#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>

namespace qx::orderdesk {
namespace {

class SessionHeaderInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    SessionHeaderInterceptor(QString host, quint16 port, const QString &token, QObject *parent)
        : QWebEngineUrlRequestInterceptor(parent), m_host(std::move(host)), m_port(port), m_token(token)
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        // A URL without an explicit port counts as port 80, and an empty token adds no header at
        // all.
        if (url.host() == m_host && url.port(80) == m_port && !m_token.isEmpty())
            info.setHttpHeader(WebPoster::SessionHeader, m_token.toLatin1());
    }

private:
    QString m_host;
    quint16 m_port;
    const QString &m_token;
};

} // namespace

void sendSessionTokenTo(const QString &webHost, quint16 webPort, const QString &sessionToken)
{
    QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
    // The profile becomes the interceptor's parent, and a later call replaces the interceptor the
    // profile uses.
    profile->setUrlRequestInterceptor(new SessionHeaderInterceptor(webHost, webPort, sessionToken, profile));
}

} // namespace qx::orderdesk
