/*
 * Builds printouts as lists of text lines with ESC/POS control characters embedded in them.
 * printBytes encodes the lines to the printer's code page, ends each with CRLF and closes with a
 * cut. receiptLines splits the price into supply and VAT. callerTicketLines adds blank lines to
 * feed the paper, and kitchenTicketLines prints in large type.
 */
#include "printouts.h"

#include "packet_framer.h"

#include "core/code_page.h"
#include "core/money.h"

#include <cmath>

namespace qx::pos {

namespace {

const QString Esc{QLatin1Char(ESC)};
// Drawer pulse (pin 5, 100 ms on and off), centred, double width and height.
const QString DocumentTitleStart = Esc + QStringLiteral("p") + QChar(0x01) + QStringLiteral("22") + Esc
    + QStringLiteral("a") + QChar(0x01) + Esc + QStringLiteral("!0");
// '0' is 0x30, which sets both double width and double height in the ESC ! bit layout.
const QString LargeStart = Esc + QStringLiteral("!0");
const QString LargeEnd = Esc + QStringLiteral("!");
const QString Rule = QString(42, QLatin1Char('-'));
// Amounts are left-padded with spaces to 32 columns, so their last digits line up.
constexpr int AmountColumns = 32;
constexpr int CallerTicketFeedLines = 17;

QString amountColumn(qint64 amount)
{
    return LeftPad(formatMoney(amount), QLatin1Char(' '), AmountColumns);
}

} // namespace

VatSplit splitVat(qint64 price)
{
    // Treats the price as including 10% VAT. For 10000, 10000 / 1.1 = 9090.9 rounds to a supply of
    // 9091 and a VAT of 909. VAT is taken as the remainder, so the two always add up to the price.
    const qint64 supply = std::llround(double(price) / 1.1);
    return {supply, price - supply};
}

QStringList receiptLines(qint64 price, const QString &orderDate, const QStringList &content, const ReceiptStore &store)
{
    const VatSplit split = splitVat(price);
    QStringList lines{
        DocumentTitleStart + QStringLiteral("매 출 표(고객용)") + LargeEnd + QStringLiteral("   "),
        QStringLiteral("  "),
        QString(),
        QStringLiteral("판매일시 : ") + orderDate,
        QStringLiteral("금액     :") + amountColumn(split.supply),
        QStringLiteral("부가세   :") + amountColumn(split.vat),
        QStringLiteral("합계금액 :") + amountColumn(price),
        QString(),
        Rule,
    };
    // The order's item lines go in unchanged between the two rules.
    lines += content;
    lines += QStringList{
        Rule,
        QString(),
        QStringLiteral("사업자번호 : ") + store.comNumber,
        QStringLiteral("가맹점 명 :") + store.name,
        QStringLiteral("가맹점 주소 :") + store.address,
        QStringLiteral("가맹점 전화번호:") + store.telephone,
        QString(),
    };
    return lines;
}

QStringList callerTicketLines(const QString &telephone, const QString &time, const QString &address,
                              const QString &addressDetail)
{
    QStringList lines{
        DocumentTitleStart + QStringLiteral("고객전화") + LargeEnd,
        Rule,
        LargeStart + QStringLiteral("고객번호 : ") + telephone + LargeEnd,
        QStringLiteral("시간:") + time,
        QStringLiteral("주소:") + address,
        LargeStart + addressDetail + LargeEnd,
    };
    // The blank lines advance the paper before the cut that printBytes adds.
    for (int i = 0; i < CallerTicketFeedLines; ++i)
        lines.append(QString());
    return lines;
}

QStringList kitchenTicketLines(const KitchenTicket &ticket)
{
    // Large type throughout: the ticket is read from across the kitchen.
    const QString centred = Esc + QStringLiteral("a") + QChar(0x01);
    const QString left = Esc + QStringLiteral("a") + QChar(0x00);
    // 0x30 gives double width and height, and 0x10 gives double height only.
    const QString doubleSize = Esc + QStringLiteral("!") + QChar(0x30);
    const QString doubleHeight = Esc + QStringLiteral("!") + QChar(0x10);
    const QString normal = Esc + QStringLiteral("!") + QChar(0x00);
    // A delivery shows only its number; a table shows its floor and number.
    const QString destination = ticket.destination == KitchenTicket::Destination::Delivery
        ? QStringLiteral("배달 %1번").arg(ticket.number)
        : QStringLiteral("%1층 %2번 테이블").arg(ticket.floor).arg(ticket.number);
    QStringList lines{
        centred + doubleSize + QStringLiteral("주방 주문서"),
        destination,
        normal + ticket.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
        left + Rule,
    };
    for (const KitchenItem &item : ticket.items) {
        // The item name is right-padded to 16 before the count, such as " x2", so the counts line
        // up.
        lines.append(doubleSize + RightPad(item.name, QLatin1Char(' '), 16) + QStringLiteral(" x%1").arg(item.count));
        for (const QString &option : item.options)
            lines.append(doubleHeight + QStringLiteral("   + ") + option);
    }
    lines.append(normal + Rule);
    return lines;
}

QByteArray printBytes(const QStringList &lines)
{
    QByteArray bytes;
    // Every line ends in CRLF. The extra CRLF and ESC i at the end make each call one cut
    // document.
    for (const QString &line : lines)
        bytes += toCodePage(line) + "\r\n";
    bytes += "\r\n";
    bytes += QByteArray(1, ESC) + 'i';
    return bytes;
}

} // namespace qx::pos
