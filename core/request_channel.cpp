#include "request_channel.h"
#include "log.h"
#include "message_box.h"
#include "wire_frame.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QThread>
#include <pugixml.hpp>
#include <utility>

namespace qx {

namespace {

constexpr char ETX = wire::ETX;
constexpr int HEADER_CHARS = wire::HeaderSize;
constexpr qsizetype MAX_BODY_BYTES = wire::MaxBodySize;
const QString PING_BODY = QStringLiteral("9999");

struct PageInfo {
    QString page = QStringLiteral("1");
    QString hasMore = QStringLiteral("N");
};

// Reads the paging attributes of an answer page; a Data element with any
// other number of attributes than 3 or 4 counts as a single page.
PageInfo pageInfoOf(const pugi::xml_document &doc)
{
    PageInfo info;
    const pugi::xml_node data = doc.select_node("/zemk/Service/Data").node();
    if (!data)
        return info;
    const auto attributes = data.attributes();
    const auto count = std::distance(attributes.begin(), attributes.end());
    if (count != 3 && count != 4)
        return info;
    const QString curPage = QString::fromUtf8(data.attribute("CurPage").value());
    info.page = curPage.section(QLatin1Char('/'), 0, 0);
    info.hasMore = QString::fromUtf8(data.attribute("HasMore").value()).toUpper();
    return info;
}

} // namespace

QString serverPortForDraw(int draw)
{
    static const char *const ports[8] = {"19991", "19992", "19993", "19994", "19981", "19982", "19983", "19984"};
    return QString::fromLatin1(ports[((draw % 8) + 8) % 8]);
}

QString pickServerPort(QRandomGenerator &generator)
{
    return serverPortForDraw(int(generator.bounded(1000)));
}

QByteArray encodeFrame(const QString &body)
{
    return wire::frameBytes(body == PING_BODY ? "9999" : "0000", body.toUtf8());
}

Tdm::Tdm(QObject *parent)
    : QObject(parent)
    , TCPClient(new QTcpSocket(this))
{
    tmPing.setInterval(1000);
    connect(&tmPing, &QTimer::timeout, this, &Tdm::tick);
    // A link the server dropped between requests (a restart, an idle cut) is
    // taken up again at once, so that the next request finds it open.
    connect(TCPClient, &QAbstractSocket::disconnected, this, [this] {
        if (FReConnectCheck && m_tag == Idle)
            QTimer::singleShot(0, this, [this] {
                if (FReConnectCheck && m_tag == Idle && !Sessioned())
                    DoReConnect();
            });
    });
}

Tdm::~Tdm()
{
    FSendPingCount = 0;
    tmPing.stop();
    m_tag = Destroying;
    disconnectClient();
}

void Tdm::setServer(const QString &host, const QString &port, int connectTimeoutMs)
{
    m_server.IP = host;
    m_server.PORT = port;
    m_server.ConnectTimeoutMs = connectTimeoutMs;
}

bool Tdm::Sessioned() const
{
    return TCPClient->state() == QAbstractSocket::ConnectedState;
}

bool Tdm::SockConnect(int timeoutMs)
{
    m_tag = Busy;
    bool connected = true;
    if (!Sessioned()) {
        FReConnectCheck = true;
        m_pending.clear();
        TCPClient->abort();
        TCPClient->connectToHost(m_server.IP, m_server.PORT.toUShort(), QIODevice::ReadWrite,
                                 QAbstractSocket::IPv4Protocol);
        connected = TCPClient->waitForConnected(timeoutMs);
        if (connected)
            handleConnected();
        else
            TCPClient->abort();
    }
    m_tag = Idle;
    return connected;
}

void Tdm::SockDisconnect()
{
    FReConnectCheck = false;
    if (Sessioned())
        disconnectClient();
}

bool Tdm::SendSock(const QString &sendData, QStringList &slList, int timeoutMs)
{
    if (m_tag == Busy) {
        slList << QString();
        return false;
    }
    const bool isPing = sendData == PING_BODY;
    if (!isPing)
        FSendOTPCount = 0;
    const QByteArray frame = encodeFrame(sendData);
    // The length field has six digits and ETX ends a frame: such a body
    // cannot be framed, so nothing is sent.
    if (frame.size() - HEADER_CHARS - 1 > MAX_BODY_BYTES || sendData.contains(QLatin1Char(ETX))) {
        Log(QStringLiteral("SendSock: request body cannot be framed (%1 bytes)").arg(frame.size() - HEADER_CHARS - 1));
        slList << QString();
        return false;
    }

    tmPing.stop();
    // A request made while the link is down waits for the reconnect (a few
    // bounded attempts) instead of being lost. A close the server sent since
    // the last request is read first, so that it is not met mid-request.
    if (Sessioned())
        TCPClient->waitForReadyRead(0);
    if (!Sessioned())
        DoReConnect();
    if (!Sessioned()) {
        slList << QString();
        m_tag = Idle;
        m_linkLost = true;
        return false;
    }

    slList.clear();
    FSendPingCount = 0;
    emit requestBegins();
    m_tag = Busy;
    TCPClient->write(frame);
    if (!TCPClient->waitForBytesWritten(timeoutMs) && TCPClient->bytesToWrite() > 0) {
        failRequest(TCPClient->errorString(), slList);
        return true;
    }
    for (;;) {
        const std::optional<QByteArray> page = readPage(timeoutMs);
        if (!page) {
            failRequest(TCPClient->errorString(), slList);
            return true;
        }
        const bool complete = GetRecvPage(*page);
        slList << QString::fromUtf8(*page);
        if (complete)
            break;
    }
    tmPing.start();
    m_tag = Idle;
    clearNotice(ConnectionTopic);
    emit requestEnds();
    if (std::exchange(m_linkLost, false))
        emit linkRestored();
    return true;
}

// Reads up to the next ETX and drops the header; nothing on time-out or a dropped link.
std::optional<QByteArray> Tdm::readPage(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        m_pending += TCPClient->readAll();
        const qsizetype end = m_pending.indexOf(ETX);
        if (end >= 0) {
            // The header is single-byte characters: its size in bytes is HEADER_CHARS.
            const QByteArray page = end > HEADER_CHARS ? m_pending.sliced(HEADER_CHARS, end - HEADER_CHARS) : QByteArray();
            m_pending.remove(0, end + 1);
            return page;
        }
        if (deadline.hasExpired() || !TCPClient->waitForReadyRead(int(deadline.remainingTime())))
            return std::nullopt;
    }
}

void Tdm::failRequest(const QString &error, QStringList &slList)
{
    Log(QStringLiteral("socketErr:") + error);
    m_linkLost = true;
    slList << QString();
    m_tag = Idle;
    tmPing.stop();
    emit requestEnds();
    disconnectClient();
}

bool Tdm::GetRecvPage(const QByteArray &utf8)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(utf8.constData(), size_t(utf8.size())))
        return true;
    if (pagePauseMs > 0)
        QThread::msleep(ulong(pagePauseMs));
    const PageInfo info = pageInfoOf(doc);
    emit pageReceived(info.page, info.hasMore);
    return info.hasMore == QLatin1String("N");
}

void Tdm::DoReConnect()
{
    for (;;) {
        if (FReconnectCount >= RECONNECT_CNT) {
            // Not a modal box: this runs from the boards' timers too, and the
            // next request tries again by itself.
            notice(ConnectionTopic, ServerUnreachableNotice);
            FReconnectCount = 0;
            return;
        }
        if (connectToServer())
            return;
        ++FReconnectCount;
    }
}

void Tdm::tick()
{
    if (FSendPingCount == SENDPING_CNT) {
        QStringList answer;
        // A lost ping shows in the next request; its answer says nothing.
        [[maybe_unused]] const bool answered = SendSock(PING_BODY, answer, TIMEOUT_DEFAULT_MS);
        FSendPingCount = 0;
    } else {
        ++FSendPingCount;
    }
    if (FSendOTPCount < SENDOPT_CNT)
        ++FSendOTPCount;
    else
        DoReConnect();
}

void Tdm::disconnectClient()
{
    TCPClient->abort();
    m_pending.clear();
    handleDisconnected();
}

void Tdm::handleConnected()
{
    if (m_tag == Busy)
        return;
    emit sessionConnected(this);
    FReconnectCount = 0;
}

void Tdm::handleDisconnected()
{
    if (m_tag == Destroying)
        return;
    FReconnectCount = 0;
    tmPing.stop();
    if (FReConnectCheck)
        DoReConnect();
    else
        emit sessionDisconnected(this);
}

} // namespace qx
