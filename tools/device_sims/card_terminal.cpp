/*
 * Plays the card terminal's side of a serial line. Bytes from the pseudo-terminal reach receive(),
 * and routeByte() sorts each one into an ACK, part of a request frame, or paper. The framer turns
 * frame bytes into packets, answerTo() builds the reply, and a timer writes it back after the
 * configured delay. Paper bytes gathered during one receive() call go to the print sink together
 * at its end.
 */
#include "card_terminal.h"

#include "pos/devices/terminal_messages.h"

#include "core/code_page.h"

#include <QDateTime>
#include <QStringList>
#include <QTimer>

namespace qx::tools {

using namespace qx::pos;

CardTerminalSimulator::CardTerminalSimulator(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_printer(m_options.printFolder)
{
    connect(&m_pty, &PtyPair::received, this, &CardTerminalSimulator::receive);
}

void CardTerminalSimulator::receive(const QByteArray &bytes)
{
    for (char byte : bytes)
        routeByte(byte);
    // std::exchange hands over the gathered bytes and empties the buffer for the next chunk.
    if (!m_printBytes.isEmpty())
        m_printer.feed(std::exchange(m_printBytes, {}));
}

void CardTerminalSimulator::routeByte(char byte)
{
    // Requests run from STX to the BCC after ETX; ACKs answer our answers;
    // everything else is paper.
    if (!m_inFrame && byte == ACK) {
        emit acknowledged();
        return;
    }
    // Only STX opens a frame. Once inside, every byte, an ACK included, goes to the framer until
    // it yields a packet.
    if (!m_inFrame && byte != STX) {
        m_printBytes.append(byte);
        return;
    }
    m_inFrame = true;
    for (const Packet &packet : m_framer.feed(QByteArrayView(&byte, 1))) {
        // The frame ends whenever a packet comes out, whether or not its check is valid.
        m_inFrame = false;
        emit requestReceived(packet.body, packet.checkValid);
        // A packet with a bad BCC is reported by the signal but gets no answer.
        if (!packet.checkValid)
            continue;
        const QByteArray answer = answerTo(packet.body);
        if (answer.isEmpty())
            continue;
        // The answer is captured by value because it is written only after the delay.
        QTimer::singleShot(m_options.answerDelayMs, this, [this, answer] {
            m_pty.write(answer);
            emit answered(answer);
        });
    }
}

QByteArray CardTerminalSimulator::answerTo(const QByteArray &requestBody)
{
    // Fields are taken from the text after the last STX and split on FS. For a request of STX
    // "xxxx0101" FS "01" FS "15000", the code is characters 4 to 7 of the first field ("0101"),
    // the kind is "01" and the amount is "15000".
    const QStringList f = fromCodePage(requestBody.mid(requestBody.lastIndexOf(STX) + 1)).split(QLatin1Char(FS));
    const QString code = f.first().mid(4, 4);
    if ((code != QLatin1String("0101") && code != QLatin1String("2101")) || f.size() < 3)
        return {};
    const bool sale = code == QLatin1String("0101");
    const QString kind = f[1];
    const QString amount = f[2];
    // Only sales can be refused. With refuseAbove 10000 an amount of "15000" gives answer 0109 and
    // an empty approval field; text that is not a number counts as 0.
    const bool refused = sale && m_options.refuseAbove >= 0 && amount.toLongLong() > m_options.refuseAbove;
    const QDateTime now = QDateTime::currentDateTime();
    // Sales number approvals from 30000001 upward; a cancel echoes request field 6, or an empty
    // string when the request has fewer fields.
    const QString approval = sale ? QString::number(m_nextApproval++) : f.value(6);
    const QString answerCode = refused ? QStringLiteral("0109") : sale ? QStringLiteral("0102") : QStringLiteral("2102");
    const QString card = kind == QLatin1String("01") ? QStringLiteral("4518-42**-****-1234") : QStringLiteral("010****5678");
    const QStringList fields{answerCode,
                             kind,
                             card,
                             amount,
                             {},
                             {},
                             {},
                             refused ? QString() : approval,
                             now.toString(QStringLiteral("yyyyMMdd")),
                             now.toString(QStringLiteral("HHmmss")),
                             QStringLiteral("000001"),
                             QStringLiteral("8812345"),
                             QStringLiteral("QXSIM001"),
                             refused ? QStringLiteral("한도초과") : QStringLiteral("정상승인")};
    return terminalFrame(fields.join(QLatin1Char(FS)));
}

} // namespace qx::tools
