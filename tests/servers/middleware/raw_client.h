#pragma once
// A client that speaks raw frames to a middleware on loopback, so that tests
// can send any envelope (and broken ones), with or without a session token.
#include "core/envelopes.h"
#include "servers/middleware/frame_codec.h"

#include "request_templates.h"

#include <QStringList>
#include <QTcpSocket>

inline constexpr int kWaitMs = 10000;

inline QByteArray requestFrame(const QString &templateName, const QString &sql, const QString &sessionToken = {},
                               const QString &clientKey = {})
{
    const QString key = !clientKey.isEmpty()      ? clientKey
                      : templateName == u"QUERY" ? QStringLiteral("ORDERCHANGE")
                                                  : QStringLiteral("QBOD8314");
    const QByteArray body =
        qx::fillTemplate(requestTemplate(templateName), QStringLiteral("tester"), key, sessionToken, sql).toUtf8();
    return qx::mw::encodeFrame(qx::mw::kRequestCode, body);
}

// A client that speaks raw frames, so that tests can also send broken ones.
class RawClient {
public:
    bool connectTo(quint16 port)
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        return m_socket.waitForConnected(kWaitMs);
    }
    void send(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }
    // The next frame, up to and including ETX; empty on time-out or close.
    QByteArray readFrame()
    {
        for (;;) {
            const qsizetype end = m_buffer.indexOf(qx::mw::kEtx);
            if (end >= 0) {
                const QByteArray frame = m_buffer.left(end + 1);
                m_buffer.remove(0, end + 1);
                return frame;
            }
            if (!m_socket.waitForReadyRead(kWaitMs))
                return {};
            m_buffer += m_socket.readAll();
        }
    }
    // Every page of one answer, as the programs' channel collects them.
    QStringList readAnswer()
    {
        QStringList pages;
        for (;;) {
            const QByteArray frame = readFrame();
            if (frame.isEmpty())
                return pages;
            pages.append(QString::fromUtf8(frame.mid(qx::mw::kHeaderSize, frame.size() - qx::mw::kHeaderSize - 1)));
            if (!pages.last().contains(QLatin1String("HasMore=\"Y\"")))
                return pages;
        }
    }
    QStringList ask(const QString &templateName, const QString &sql, const QString &sessionToken = {})
    {
        send(requestFrame(templateName, sql, sessionToken));
        return readAnswer();
    }
    bool closedByServer()
    {
        if (m_socket.state() == QAbstractSocket::UnconnectedState)
            return true;
        m_socket.waitForDisconnected(kWaitMs);
        return m_socket.state() == QAbstractSocket::UnconnectedState;
    }
    void drop() { m_socket.abort(); }
    // Whether an answer's first bytes are here, without waiting for them.
    bool hasAnswered()
    {
        return !m_buffer.isEmpty() || m_socket.bytesAvailable() > 0 || m_socket.waitForReadyRead(0);
    }

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
};

