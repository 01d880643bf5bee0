#pragma once
// A hand-driven HTTP/1.1 peer on a plain socket, for what no well-behaved
// client does: pick its source address on loopback, send a request in
// pieces, keep its connection for several requests, stop reading.
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <chrono>
#include <string_view>

class HttpPeer {
public:
    // Connects to 127.0.0.1:`port` from `source` (any 127.x.y.z address).
    explicit HttpPeer(quint16 port, const char *source = "127.0.0.1");
    ~HttpPeer();
    HttpPeer(const HttpPeer &) = delete;
    HttpPeer &operator=(const HttpPeer &) = delete;

    bool connected() const { return m_fd >= 0; }
    bool send(std::string_view bytes);
    // A GET of `path` that asks to keep the connection.
    bool sendGet(std::string_view path);
    // Ends the sending side; the server then reads the end of the stream.
    void shutdownSending();

    struct Answer {
        int status = -1; // -1: the connection ended, or the time ran out, first
        QByteArray head; // the status line and the header lines
        QByteArray body;
        bool closes() const; // "Connection: close"
    };
    // One answer with a Content-Length body.
    Answer read(std::chrono::milliseconds timeout);
    // Whether the server ends the connection within `timeout`; whatever
    // else arrives is dropped. With `after`, the time it took, from now.
    bool closedWithin(std::chrono::milliseconds timeout, qint64 *after = nullptr);

private:
    // More bytes into m_pending; false when the connection ended or the time ran out.
    bool receive(const QElapsedTimer &since, std::chrono::milliseconds timeout);

    int m_fd = -1;
    QByteArray m_pending;
};

// Whether a new connection from `source` gets 200 for `path` within
// `timeout`, trying again every 50 ms while the server turns them away.
bool answeredWithin(quint16 port, const char *source, std::string_view path, std::chrono::milliseconds timeout);
