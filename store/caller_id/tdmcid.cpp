/*
 * Keeps a TCP connection to the caller-ID relay and emits each received line. Connect failures and
 * drops schedule a single-shot retry; its delay doubles each time and resets once a connection
 * succeeds.
 */
#include "tdmcid.h"

#include "core/log.h"

#include <QTcpSocket>

namespace qx::store {

TDMCID::TDMCID(QString host, quint16 port, QObject *parent)
    : QObject(parent)
    , m_host(std::move(host))
    , m_port(port)
    , ipwIPPort1(std::make_unique<QTcpSocket>())
{
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &TDMCID::tick);
    connect(ipwIPPort1.get(), &QTcpSocket::readyRead, this, &TDMCID::readLines);
    connect(ipwIPPort1.get(), &QTcpSocket::connected, this, [this] {
        m_retryDelayMs = FirstRetryMs;
        emit connectedChanged(true);
    });
    connect(ipwIPPort1.get(), &QTcpSocket::disconnected, this, [this] {
        emit connectedChanged(false);
        scheduleRetry();
    });
    // A failed connect can leave the socket unconnected without any disconnected signal, so the
    // retry is also scheduled from here.
    connect(ipwIPPort1.get(), &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (ipwIPPort1->state() == QAbstractSocket::UnconnectedState)
            scheduleRetry();
    });
}

TDMCID::~TDMCID()
{
    // Detaching first stops the socket's own teardown from calling back after the retry timer
    // member is already destroyed.
    ipwIPPort1->disconnect(this);
}

void TDMCID::DataModuleCreate()
{
    tick();
}

bool TDMCID::isConnected() const
{
    return ipwIPPort1->state() == QAbstractSocket::ConnectedState;
}

void TDMCID::tick()
{
    m_retryTimer.stop();
    if (ipwIPPort1->state() != QAbstractSocket::UnconnectedState)
        return;
    ipwIPPort1->connectToHost(m_host, m_port);
}

void TDMCID::scheduleRetry()
{
    // One loss can raise both disconnected and errorOccurred; an active timer means a retry is
    // already pending, so the delay doubles only once.
    if (m_retryTimer.isActive())
        return;
    Log(QStringLiteral("[TDMCID] relay %1:%2 not connected (%3), retry in %4 ms")
            .arg(m_host)
            .arg(m_port)
            .arg(ipwIPPort1->errorString())
            .arg(m_retryDelayMs));
    m_retryTimer.start(m_retryDelayMs);
    // The delays run 1000, 2000, 4000 and so on up to 32000, then stay at 60000 ms.
    m_retryDelayMs = std::min(m_retryDelayMs * 2, LongestRetryMs);
}

void TDMCID::readLines()
{
    while (ipwIPPort1->canReadLine()) {
        QString line = QString::fromUtf8(ipwIPPort1->readLine());
        // canReadLine guaranteed a line end, so the last character is the newline; a "\r\n" ending
        // also loses its "\r".
        line.chop(1); // the "\n"
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        emit lineReceived(line);
    }
}

} // namespace qx::store
