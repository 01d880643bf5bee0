/*
 * Sends one form post through a network manager that lives only for the call, adding the session
 * header only when a token is set. It then blocks in a local event loop until the reply ends. Only
 * an error-free reply yields its body.
 */
#include "web_poster.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace qx {

std::optional<QByteArray> NetworkWebPoster::postForm(const QUrl &url, const QByteArray &form)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(m_timeoutMs);
    if (!m_sessionToken.isEmpty())
        request.setRawHeader(SessionHeader, m_sessionToken.toLatin1());
    QNetworkReply *reply = manager.post(request, form);

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Checking first means the call does not wait for a finished signal that has already been
    // sent.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    std::optional<QByteArray> body;
    if (reply->error() == QNetworkReply::NoError)
        body = reply->readAll();
    reply->deleteLater();
    return body;
}

} // namespace qx
