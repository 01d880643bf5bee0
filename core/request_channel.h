#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

class QTcpSocket;
class QRandomGenerator;

namespace qx {

inline constexpr int RECONNECT_CNT = 3;    // connect attempts before giving up
inline constexpr int SENDPING_CNT = 90;    // idle ticks before a ping
inline constexpr int SENDOPT_CNT = 7200;   // ticks without a real request before the idle check

inline constexpr int TIMEOUT_DEFAULT_MS = 15000;
inline constexpr int TIMEOUT_BOARD_MS = 2000;
inline constexpr int TIMEOUT_CONNECT_MS = 3000;

// The notice while the middleware cannot be reached; it goes by itself once
// a request is answered again.
inline const QString ServerUnreachableNotice =
    QStringLiteral("서버에 접속할 수 없습니다. 연결되면 자동으로 다시 불러옵니다.");

// The middleware's address, set at start-up before the first connect.
struct TSOCKET {
    QString IP = QStringLiteral("127.0.0.1");
    QString PORT = QStringLiteral("19994");
    int ConnectTimeoutMs = TIMEOUT_CONNECT_MS; // "[Server] ConnectTimeoutMs"
};

// The eight middleware ports, chosen by a draw below 1000 taken modulo 8.
QString serverPortForDraw(int draw);
QString pickServerPort(QRandomGenerator &generator);

// Encodes one frame: SOH, code, NUL, SOH, six-digit UTF-8 length, STX, body, ETX.
QByteArray encodeFrame(const QString &body);

// The single blocking connection to the middleware. Everything runs on the
// user-interface thread; the busy flag refuses re-entry from code reached
// while a request or a connect is in progress.
class Tdm : public QObject {
    Q_OBJECT
public:
    enum BusyFlag { Idle = 0, Busy = 1, Destroying = 99 };

    explicit Tdm(QObject *parent = nullptr);
    ~Tdm() override;

    // Where the next connect goes (the legacy SERVER_IP, SERVER_PORT, GT_SOCKET).
    void setServer(const QString &host, const QString &port, int connectTimeoutMs = TIMEOUT_CONNECT_MS);
    const TSOCKET &server() const { return m_server; }

    [[nodiscard]] bool SockConnect(int timeoutMs);
    // Connects with the server's own connect timeout.
    [[nodiscard]] bool connectToServer() { return SockConnect(m_server.ConnectTimeoutMs); }
    void SockDisconnect();
    [[nodiscard]] bool SendSock(const QString &sendData, QStringList &slList, int timeoutMs);
    // Tries to connect again up to RECONNECT_CNT times, then posts the
    // connection notice (non-modal).
    void DoReConnect();
    bool Sessioned() const;

    // One tick of the 1000 ms keep-alive timer `tmPing`.
    void tick();

    int tag() const { return m_tag; }
    QTimer &pingTimer() { return tmPing; }
    int reconnectCount() const { return FReconnectCount; }
    int sendPingCount() const { return FSendPingCount; }
    int sendOtpCount() const { return FSendOTPCount; }

    bool FReConnectCheck = false;

    // The pause between answer pages (15 ms on the wire).
    int pagePauseMs = 15;

signals:
    // OnSessionConnect / OnSessionDisConnect: the link came up or went down
    // (not when the program itself disconnects).
    void sessionConnected(QObject *sender);
    void sessionDisconnected(QObject *sender);
    // OnCMNPacketPage: an answer page arrived ("CurPage" and "HasMore").
    void pageReceived(const QString &nowPage, const QString &finalPage);
    // Around each request: the agency pauses its board timer and restores
    // it after.
    void requestBegins();
    void requestEnds();
    // A request was answered after one that found no server: what waited
    // for the link (the outbox of delivery requests) may go now.
    void linkRestored();

private:
    bool GetRecvPage(const QByteArray &utf8);
    std::optional<QByteArray> readPage(int timeoutMs);
    void failRequest(const QString &error, QStringList &slList);
    void disconnectClient();
    void handleConnected();
    void handleDisconnected();

    QTcpSocket *TCPClient;
    TSOCKET m_server;
    QTimer tmPing;
    QByteArray m_pending;
    int m_tag = Idle;
    int FReconnectCount = 0;
    int FSendPingCount = 0;
    int FSendOTPCount = 0;
    bool m_linkLost = false; // a request found no server since the last answer
};

} // namespace qx
