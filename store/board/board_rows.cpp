/*
 * Turns raw board-query records into BoardRow values and derives what the grid and controller show
 * from them: filter tests, display texts, cell colours and the sounds a change announces. Records
 * are read through field(), so a short record yields empty strings instead of reading out of
 * range. outboxRow builds rows for requests not yet sent, marked by state 0 and a requestKey,
 * which the colour rules paint apart. OrderMemory keeps each UID's last state, speed and wait
 * time, and observe() compares them to pick the sounds a row triggers.
 */
#include "board_rows.h"
#include "core/text.h"
#include "orderdesk/order_record.h"

#include <cmath>

namespace qx::store {

namespace od = qx::orderdesk;

namespace {

QString field(const QStringList &record, int index)
{
    return index < record.size() ? record[index] : QString();
}

QString withoutDashes(QString text)
{
    return text.remove(QLatin1Char('-'));
}

// "yyyy-mm-dd hh:nn" read by position: the board reads thousands per load.
QDateTime minuteOf(const QString &text)
{
    // Text shorter than 16 characters or with other separators gives an invalid QDateTime, which
    // buildRow turns into an empty requested column.
    if (text.size() < 16 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-') || text[13] != QLatin1Char(':'))
        return {};
    const auto number = [&](int at, int length) { return QStringView(text).mid(at, length).toInt(); };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2));
    // Out-of-range parts, such as month 13 or minute 75, also give an invalid result.
    return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
}

bool isDispatched(int state)
{
    return state == od::StateAssigned || state == od::StateDispatched;
}

int speedOf(const QString &text)
{
    return text.trimmed().toInt();
}

// The delay sound of a dispatched order: "4" when delayed, minutes + 20
// (WAVE25..WAVE50) when the rider announced an arrival.
std::optional<QString> delaySound(const BoardRow &row)
{
    if (!isDispatched(row.state))
        return std::nullopt;
    // Speed 2 means delayed. A larger speed is announced minutes, e.g. speed 10 gives sound "30".
    if (row.speed == 2)
        return QStringLiteral("4");
    if (row.speed > 2)
        return QString::number(row.speed + 20);
    return std::nullopt;
}

std::optional<QString> stateSound(int state)
{
    const od::OrderState *info = od::orderState(state);
    if (!info || info->storeSound == od::NoSound)
        return std::nullopt;
    return QString::number(info->storeSound);
}

} // namespace

bool passesFilter(const QStringList &record, const BoardFilter &filter)
{
    const int state = od::stateCodeOf(field(record, F_STATE));
    // "A" passes every state. Otherwise character state-1 must be '1': "0100000000" passes only
    // state 2. State 0 and states past the string's length fail.
    if (filter.states != QLatin1String("A")
        && (state < 1 || state > filter.states.size() || filter.states[state - 1] != QLatin1Char('1')))
        return false;
    const QString method = field(record, F_BUY_TYPE).trimmed();
    // Method codes 1, 2 and 3 are gated by cash, card and online; any other code always passes.
    if ((method == QLatin1String("1") && !filter.cash) || (method == QLatin1String("2") && !filter.card)
        || (method == QLatin1String("3") && !filter.online))
        return false;
    // Address and detail are joined without a space, so a filter that spans both parts matches
    // only when typed without the space.
    if (!filter.destination.isEmpty()
        && !(field(record, F_ADDR) + field(record, F_ADDR2)).contains(filter.destination))
        return false;
    // Dashes are removed on both sides, so a filter typed with dashes matches a number stored
    // without them, and the reverse.
    if (!filter.customerPhone.isEmpty()
        && !withoutDashes(field(record, F_EM_TEL)).contains(withoutDashes(filter.customerPhone)))
        return false;
    // Name and dashless phone form one string, so the rider filter can be either.
    if (!filter.rider.isEmpty()
        && !(field(record, F_RIDER_NAME) + withoutDashes(field(record, F_RIDER_TEL))).contains(withoutDashes(filter.rider)))
        return false;
    return true;
}

QString destinationText(const QString &address)
{
    const QStringList words = address.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Fewer than three words return the address unchanged. "A B C D" gives "CD".
    if (words.size() < 3)
        return address;
    return words.mid(2).join(QString());
}

QString riderText(int state, const QString &name, const QString &speed)
{
    if (!isDispatched(state))
        return name;
    const int value = speedOf(speed);
    // Speed 7 on a dispatched order gives name + " [7분도착]".
    if (value == 2)
        return name + QStringLiteral(" [지연]");
    if (value > 2)
        return name + QStringLiteral(" [") + QString::number(value) + QStringLiteral("분도착]");
    return name;
}

BoardRow buildRow(const QStringList &record, const QDateTime &arrivedAt)
{
    BoardRow row;
    row.record = record;
    row.uid = field(record, F_UID);
    row.state = od::stateCodeOf(field(record, F_STATE));
    row.stateName = od::storeStateName(row.state);
    row.elapsed = elapsedMinutes(row.state, field(record, F_WDATE), arrivedAt);
    row.elapsedLabel = elapsedText(row.elapsed);
    const QDateTime accepted = minuteOf(field(record, F_WDATE));
    const QString &wdate = field(record, F_WDATE);
    // Month, day and time are cut from WDATE by position; the column is empty when WDATE does not
    // parse.
    row.requested = accepted.isValid() ? wdate.mid(5, 2) + QLatin1Char('/') + wdate.mid(8, 2) + QLatin1Char('\n') + wdate.mid(11, 5)
                                       : QString();
    // Rounded to hundredths: 1.234 becomes 1.23.
    row.distance = std::round(field(record, F_LENGTH).toDouble() * 100) / 100;
    // Fees are truncated toward zero, and non-numeric text gives 0.
    row.deliveryFee = qint64(field(record, F_DELIVERY_FEE).toDouble());
    row.productFee = qint64(field(record, F_PRODUCT_FEE).toDouble());
    row.destination = destinationText(field(record, F_ADDR)) + QLatin1Char(' ') + field(record, F_ADDR2);
    row.customerPhone = strtocall(field(record, F_EM_TEL));
    row.speed = speedOf(field(record, F_SPEED));
    row.rider = riderText(row.state, field(record, F_RIDER_NAME), field(record, F_SPEED));
    row.riderPhone = strtocall(field(record, F_RIDER_TEL));
    row.method = od::buyTypeText(field(record, F_BUY_TYPE));
    row.actual = od::buyTypeRealText(field(record, F_BUY_TYPE_REAL));
    // Depends on method and actual, so those must be set first.
    row.settlement = od::settlementText(row.state, field(record, F_BUY_CASH).trimmed(), row.method, row.actual);
    return row;
}

void advanceMinute(BoardRow &row)
{
    // Rows that are not running keep their elapsed time until the next full load rebuilds them.
    if (!od::isRunningState(row.state))
        return;
    ++row.elapsed;
    row.elapsedLabel = elapsedText(row.elapsed);
}

BoardRow outboxRow(const od::OutboxEntry &entry)
{
    const od::StoreOrderInsert &o = entry.order;
    BoardRow row;
    row.state = 0; // no state of an order: never counted, never timed
    row.requestKey = o.requestKey;
    row.stateName = entry.waiting() ? QStringLiteral("전송 대기") : QStringLiteral("전송 보류");
    row.requested = entry.typedAt.toString(QStringLiteral("MM/dd\nhh:mm"));
    row.distance = std::round(o.orderLength.toDouble() * 100) / 100;
    row.deliveryFee = o.deliveryFee;
    row.productFee = o.productFee;
    row.destination = destinationText(o.arriveCustomAddr) + QLatin1Char(' ') + o.arriveCustomAddr2;
    row.customerPhone = strtocall(o.emTel);
    row.method = od::buyTypeText(QString::number(o.orderBuyType));
    // Sized to BoardFieldCount so every F_ index is in range and unset fields read empty in
    // cellText.
    row.record = QStringList(BoardFieldCount);
    row.record[F_ADDR] = o.arriveCustomAddr;
    row.record[F_ADDR2] = o.arriveCustomAddr2;
    row.record[F_EM_TEL] = o.emTel;
    row.record[F_PRODUCT] = o.orderProduct;
    // A held request shows its refusal reason in the memo column instead of the delivery memo.
    row.record[F_MEMO] = entry.waiting() ? o.deliveryMemo : entry.refusal;
    row.record[F_POSITION] = o.arriveCustomPosition;
    return row;
}

QColor rowBackground(const BoardRow &row, const ColourLookup &colourOf)
{
    // Checked first: outbox rows carry state 0 and are grey before any state colour applies.
    if (!row.requestKey.isEmpty())
        return QColor(Qt::lightGray);
    const std::optional<QString> key = od::storeColourKeyFor(row.state, row.elapsed);
    return key ? colourOf(*key) : QColor(Qt::white);
}

std::optional<CellStyle> settlementCellStyle(const BoardRow &row)
{
    const std::optional<QColor> colour = od::settlementCellColour(row.method, row.actual, row.settlement);
    return colour ? std::optional<CellStyle>(CellStyle{*colour}) : std::nullopt;
}

std::optional<CellStyle> riderCellStyle(const BoardRow &row)
{
    // Speed 2 gives red and any other non-zero speed gives blue. Speed 1 therefore also gets blue
    // here, while arrivalCellStyle needs more than 2.
    if (!isDispatched(row.state) || row.speed == 0)
        return std::nullopt;
    return CellStyle{row.speed == 2 ? QColor(Qt::red) : QColor(Qt::blue), QColor(Qt::white)};
}

std::optional<CellStyle> arrivalCellStyle(const BoardRow &row)
{
    if (!isDispatched(row.state) || row.speed <= 2)
        return std::nullopt;
    return CellStyle{QColor(Qt::blue), QColor(Qt::white)};
}

QStringList OrderMemory::observe(const BoardRow &row)
{
    QStringList sounds;
    const QString speed = field(row.record, F_SPEED).trimmed();
    const QString waitTime = field(row.record, F_WAIT_TIME);
    const auto seen = m_seen.constFind(row.uid);
    const bool isNew = seen == m_seen.cend();
    // The state sound plays on first sight of a UID or when its state differs from the one
    // remembered.
    if (isNew || seen->state != row.state) {
        if (const auto sound = stateSound(row.state))
            sounds << *sound;
    }
    // A new order always checks the delay sound. A known order checks it only when speed or wait
    // text changed, so a row that stays at speed "2" sounds "4" once, not on every load.
    const bool delayUnchanged = !isNew && seen->speed == speed && seen->waitTime == waitTime;
    if (!delayUnchanged) {
        if (const auto sound = delaySound(row))
            sounds << *sound;
    }
    // Overwrites the previous entry. UIDs are dropped only by clear().
    m_seen.insert(row.uid, Seen{row.state, speed, waitTime});
    return sounds;
}

} // namespace qx::store
