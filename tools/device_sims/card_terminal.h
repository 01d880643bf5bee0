#pragma once
#include "print_sink.h"
#include "pty_pair.h"

#include "pos/devices/packet_framer.h"

#include <QObject>

namespace qx::tools {

// A card payment terminal with its printer on a pseudo-terminal: it answers
// sale ("0101") and cancel ("2101") requests with an approval ("0102",
// "2102") or a refusal ("0109") after a delay, ignores a request whose BCC
// is wrong, and prints every other byte it receives (receipts, caller tickets).
class CardTerminalSimulator : public QObject {
    Q_OBJECT
public:
    struct Options {
        int answerDelayMs = 1500;
        qint64 refuseAbove = -1; // refuse sales above this amount; -1 refuses none
        QString printFolder;     // receipts as text and PNG, when given
    };

    explicit CardTerminalSimulator(Options options, QObject *parent = nullptr);

    PtyPair &pty() { return m_pty; }
    PrintSink &printer() { return m_printer; }
    // The answer to one request body (STX through the last field), or nothing
    // for a code it does not know.
    QByteArray answerTo(const QByteArray &requestBody);
    void receive(const QByteArray &bytes);

signals:
    void requestReceived(const QByteArray &body, bool checkValid);
    void answered(const QByteArray &answer);
    void acknowledged();

private:
    void routeByte(char byte);

    Options m_options;
    PtyPair m_pty;
    PrintSink m_printer;
    pos::PacketFramer m_framer{pos::PacketFramer::Check::BccAfterEtx};
    bool m_inFrame = false;
    QByteArray m_printBytes;
    int m_nextApproval = 30000001;
};

} // namespace qx::tools
