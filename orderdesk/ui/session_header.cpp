#include "session_header.h"

#include "core/envelopes.h"
#include "core/web_poster.h"

#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>

namespace qx::orderdesk {
namespace {

class SessionHeaderInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    SessionHeaderInterceptor(QString host, quint16 port, QObject *parent)
        : QWebEngineUrlRequestInterceptor(parent), m_host(std::move(host)), m_port(port)
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        if (url.host() == m_host && url.port(80) == m_port && !GS_SESSION_TOKEN.isEmpty())
            info.setHttpHeader(WebPoster::SessionHeader, GS_SESSION_TOKEN.toLatin1());
    }

private:
    QString m_host;
    quint16 m_port;
};

} // namespace

void sendSessionTokenTo(const QString &webHost, quint16 webPort)
{
    QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
    profile->setUrlRequestInterceptor(new SessionHeaderInterceptor(webHost, webPort, profile));
}

} // namespace qx::orderdesk
