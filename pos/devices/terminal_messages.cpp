/*
 * Builds the byte frames sent to the payment terminal and parses its answers. terminalFrame wraps
 * a code-and-fields text in STX, a four-digit total length, ETX and a BCC. SaleRequest and
 * CancelRequest fill the FS-separated fields after codes 0101 and 2101. readTerminalAnswer goes
 * the other way: it takes the text after the last STX, splits it at FS, then picks the result
 * fields and the answer code.
 */
#include "terminal_messages.h"

#include "packet_framer.h"

#include "core/code_page.h"
#include "core/packet_bytes.h"

#include <QStringList>

namespace qx::pos {

namespace {

constexpr int LengthDigits = 4;
constexpr int CodeLength = 4;
// STX, the four length digits and BCC around the counted part.
constexpr int FramingBytes = 1 + LengthDigits + 1;
constexpr int AnswerMinimumFields = 14;

// Each value is preceded by FS, so the text starts with a separator right after the code, and an
// empty value still keeps its separator.
QString fields(std::initializer_list<QString> values)
{
    QString text;
    for (const QString &value : values)
        text += QLatin1Char(FS) + value;
    return text;
}

} // namespace

QByteArray terminalFrame(const QString &codeToLastField)
{
    QByteArray counted = toCodePage(codeToLastField);
    counted.append(ETX);
    // The length counts the whole frame. For example, a 40-byte counted part (text plus ETX) gives
    // 40 + 6 = 46, written "0046".
    const QByteArray length = QByteArray::number(counted.size() + FramingBytes).rightJustified(LengthDigits, '0');
    QByteArray message = length + counted;
    // make_bcc is given the length digits and the counted part before STX is prepended, so STX is
    // not part of what it is given.
    message.append(char(make_bcc(message)));
    message.prepend(STX);
    return message;
}

QString kindCode(TerminalKind kind)
{
    return kind == TerminalKind::Card ? QStringLiteral("01") : QStringLiteral("02");
}

QByteArray SaleRequest(TerminalKind kind, qint64 amount)
{
    return terminalFrame(QStringLiteral("0101")
                  + fields({kindCode(kind), QString::number(amount), {}, {}, {}, {}, {}, QStringLiteral(" "), {}, {}}));
}

QByteArray CancelRequest(TerminalKind kind, qint64 amount, const QString &approvalNumber, const QString &approvalDate)
{
    return terminalFrame(QStringLiteral("2101")
                  + fields({kindCode(kind), QString::number(amount), {}, {}, {}, approvalNumber, approvalDate, {}, {},
                            {}, QStringLiteral("1"), {}, {}}));
}

int paymentFlag(const QString &kind)
{
    if (kind == QLatin1String("01"))
        return 2;
    if (kind == QLatin1String("02"))
        return 1;
    return 0;
}

TerminalAnswer readTerminalAnswer(const QString &packet)
{
    // lastIndexOf gives -1 when there is no STX, so then the whole packet is read from index 0.
    const QString text = packet.mid(packet.lastIndexOf(QLatin1Char(STX)) + 1).trimmed();
    if (!text.contains(QLatin1Char(FS)))
        return {};
    TerminalAnswer answer;
    const QStringList parts = text.split(QLatin1Char(FS));
    if (parts.size() >= AnswerMinimumFields) {
        TerminalResult &r = answer.result;
        r.kind = parts[1];
        r.flag = paymentFlag(r.kind);
        r.cardNumber = parts[2];
        r.amount = parts[3];
        r.approvalNumber = parts[7];
        r.approvalDate = parts[8];
        r.approvalTime = parts[9];
        r.sequenceNumber = parts[10];
        r.merchantNumber = parts[11];
        r.terminalId = parts[12];
    }
    // Field 0 starts with the four length digits, so the code is read at characters 4 to 7. For
    // example, "00460102" gives "0102".
    const QString code = parts.first().mid(LengthDigits, CodeLength);
    if (code == QLatin1String("0102"))
        answer.kind = AnswerKind::Approval;
    else if (code == QLatin1String("2102"))
        answer.kind = AnswerKind::Cancellation;
    else
        answer.kind = AnswerKind::Other;
    return answer;
}

} // namespace qx::pos
