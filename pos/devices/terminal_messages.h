#pragma once
#include <QByteArray>
#include <QMetaType>
#include <QString>

namespace qx::pos {

// What the terminal is asked to approve: "01" card, "02" cash receipt.
enum class TerminalKind { Card, CashReceipt };
QString kindCode(TerminalKind kind);

// A terminal message: STX, the length of the whole message as four digits,
// the code and fields given, ETX and BCC, in the 8-bit code page.
QByteArray terminalFrame(const QString &codeToLastField);

// Sale request "0101" and cancel request "2101", byte-exact with length and
// BCC, ready to be written as one.
QByteArray SaleRequest(TerminalKind kind, qint64 amount);
QByteArray CancelRequest(TerminalKind kind, qint64 amount, const QString &approvalNumber, const QString &approvalDate);

// Payment flag of an answer's kind: "01" card 2, "02" cash receipt 1, else 0 (cash).
int paymentFlag(const QString &kind);

// The values an answer carries, fields 1, 2, 3, 7 to 12.
struct TerminalResult {
    int flag = 0;
    QString kind;
    QString cardNumber;
    QString amount;
    QString approvalNumber;
    QString approvalDate;
    QString approvalTime;
    QString sequenceNumber;
    QString merchantNumber;
    QString terminalId;
    bool operator==(const TerminalResult &) const = default;
};

enum class AnswerKind {
    Ignored,      // no FS: not an answer
    Approval,     // "0102" anywhere
    Cancellation, // "2102" anywhere
    Other,        // acknowledged again, otherwise ignored
};

struct TerminalAnswer {
    AnswerKind kind = AnswerKind::Ignored;
    TerminalResult result;
};

// Reads one answer packet (STX included, ETX not): what follows the last
// STX, trimmed, split at FS. The answer code is the four characters after
// the four length digits of field 0 ("0102" approval, "2102" cancellation);
// a code elsewhere (an approval date "20260102", an amount "10102") does not
// count. With fewer than 14 fields the values stay empty (flag 0).
TerminalAnswer readTerminalAnswer(const QString &packet);

} // namespace qx::pos

Q_DECLARE_METATYPE(qx::pos::TerminalResult)
