/*
 * Gives order states their names, colour keys and default colours. It turns board text into
 * elapsed time, settlement wording and cell colours, and fills the SQL statements the counter
 * sends for store orders, state changes and settlement. orderState reads STATES at code minus one,
 * so the row order must match the state codes. The name and colour functions all go through that
 * one range-checked lookup. An accepted order on the store board takes one of three colour keys by
 * elapsed minutes instead of its table key.
 */
#include "order_record.h"
#include "core/settings.h"
#include "core/sql_text.h"
#include "core/statements/desk_statements.h"
#include "core/statements/store_statements.h"

#include <QList>

namespace qx::orderdesk {

namespace {

const OrderState STATES[] = {
    {StateWaiting, "대기", "대기", "CB_1", "clWhite", NoSound, NoSound},
    {StateOnHold, "보류", "쇼핑몰접수(퀵)", "CB_2", "clWhite", NoSound, NoSound},
    {StateReserved, "예약", "예약", "CB_3", "clWhite", NoSound, NoSound},
    {StateAccepted, "접수", "접수", "CB_40", "clWhite", NoSound, 8},
    {StateAssigned, "배차", "배차", "CB_5", "clLime", NoSound, 0},
    {StateDispatched, "진행", "진행", "CB_6", "clLime", 0, 0},
    {StatePickedUp, "픽업", "픽업", "CB_7", "clYellow", NoSound, NoSound},
    {StateFinished, "완료", "완료", "CB_8", "clSkyBlue", 1, 1},
    {StateCancelled, "취소", "취소", "CB_9", "clRed", 2, 2},
    {StateInquiry, "문의", "문의", "CB_10", "clWhite", NoSound, NoSound},
};

// The store palette splits the accepted state into CB_40, CB_41 and CB_42. It therefore holds
// twelve keys against the ten states in STATES.
const QList<ColourKey> STORE_COLOUR_KEYS = {
    {"CB_1", "대기", "clWhite"},        {"CB_2", "보류", "clWhite"},
    {"CB_3", "예약", "clWhite"},        {"CB_40", "접수(0~4)", "clWhite"},
    {"CB_41", "접수(5~9)", "clWhite"},  {"CB_42", "접수(10이후)", "clWhite"},
    {"CB_5", "배차", "clLime"},         {"CB_6", "진행", "clLime"},
    {"CB_7", "픽업", "clYellow"},       {"CB_8", "완료", "clSkyBlue"},
    {"CB_9", "취소", "clRed"},          {"CB_10", "문의", "clWhite"},
};

// "yyyy-mm-dd hh:nn[:ss]" read by position: boards read thousands per load.
QDateTime boardTimeOf(const QString &text)
{
    // The text must hold at least the 16 characters up to the minutes. Seconds are read only when
    // the text runs to 19 characters and has a colon at position 16; otherwise they are 0.
    if (text.size() < 16 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-') || text[13] != QLatin1Char(':'))
        return {};
    // A field that is not a number reads as 0. A month or day of 0 makes the date invalid, so the
    // result is a null QDateTime.
    const auto number = [&](int at, int length) { return QStringView(text).mid(at, length).toInt(); };
    const int seconds = text.size() >= 19 && text[16] == QLatin1Char(':') ? number(17, 2) : 0;
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), seconds);
    return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
}

QString textAt(const char *const table[], int size, const QString &code)
{
    bool ok = false;
    const int index = code.trimmed().toInt(&ok);
    // The code is trimmed before parsing, so " 2" picks entry 2. A negative, too large or
    // non-numeric code gives empty text.
    return ok && index >= 0 && index < size ? QString::fromUtf8(table[index]) : QString();
}

} // namespace

const OrderState *orderState(int code)
{
    // A code outside the range gives null, which the callers here turn into empty text or white.
    return code >= StateWaiting && code <= StateInquiry ? &STATES[code - 1] : nullptr;
}

int stateCodeOf(const QString &text)
{
    bool ok = false;
    const int code = text.trimmed().toInt(&ok);
    return ok ? code : NoState;
}

QString storeStateName(int code)
{
    const OrderState *state = orderState(code);
    return state ? QString::fromUtf8(state->storeName) : QString();
}

QString agencyStateName(int code)
{
    const OrderState *state = orderState(code);
    return state ? QString::fromUtf8(state->agencyName) : QString();
}

const QList<CancelledBy> &cancelledByCodes()
{
    static const QList<CancelledBy> codes{{"1", "대리점"}, {"2", "상점"}, {"3", "기사(배차)"}, {"4", "대리점(배차)"}};
    return codes;
}

QString cancelledByName(const QString &code)
{
    const QString trimmed = code.trimmed();
    for (const CancelledBy &c : cancelledByCodes())
        if (trimmed == QLatin1String(c.code))
            return QString::fromUtf8(c.name);
    return {};
}

bool isRunningState(int code)
{
    // This relies on the codes from StateAccepted to StatePickedUp being consecutive. Accepted,
    // assigned, dispatched and picked up count as running.
    return code >= StateAccepted && code <= StatePickedUp;
}

const QList<ColourKey> &storeColourKeys()
{
    return STORE_COLOUR_KEYS;
}

std::optional<QString> storeColourKeyFor(int code, int elapsedMinutes)
{
    if (code == StateAccepted) {
        // With the values elapsedMinutes returns, 5 gives CB_40, 6 through 10 give CB_41, and 11
        // or more give CB_42.
        if (elapsedMinutes < 6)
            return QStringLiteral("CB_40");
        return elapsedMinutes <= 10 ? QStringLiteral("CB_41") : QStringLiteral("CB_42");
    }
    const OrderState *state = orderState(code);
    if (!state)
        return std::nullopt;
    return QString::fromLatin1(state->colourKey);
}

QColor defaultColourOf(const QString &colourKey)
{
    for (const ColourKey &key : STORE_COLOUR_KEYS)
        if (colourKey == QLatin1String(key.key))
            return colorFromIdent(QString::fromLatin1(key.defaultColour)).value_or(QColor(Qt::white));
    return QColor(Qt::white);
}

QColor agencyRowColour(int code)
{
    const OrderState *state = orderState(code);
    if (!state)
        return QColor(Qt::white);
    return colorFromIdent(QString::fromLatin1(state->defaultColour)).value_or(QColor(Qt::white));
}

int elapsedMinutes(int state, const QString &acceptedAt, const QDateTime &now)
{
    // Finished and cancelled orders show no elapsed time, because elapsedText turns 0 into empty
    // text.
    if (state == StateFinished || state == StateCancelled)
        return 0;
    QDateTime accepted = boardTimeOf(acceptedAt);
    if (!accepted.isValid())
        accepted = now;
    // The +1 means a just-accepted order shows 1 rather than blank. For example, 150 seconds gives
    // 150/60 = 2, plus 1 = 3.
    return int(accepted.secsTo(now) / 60) + 1;
}

QString elapsedText(int minutes)
{
    if (minutes <= 0)
        return {};
    if (minutes < 60)
        return QString::number(minutes);
    if (minutes < 1440)
        return QString::number(minutes / 60) + QLatin1Char('H');
    // 525600 is 365 × 1440, so 525599 is the last minute below a year. For example, 90 gives "1H",
    // 3000 gives "2D" and 600000 gives "1Y".
    if (minutes <= 525599)
        return QString::number(minutes / 1440) + QLatin1Char('D');
    return QString::number(minutes / 525600) + QLatin1Char('Y');
}

QString buyTypeText(const QString &code)
{
    static const char *const texts[] = {"대기", "현금", "카드", "온라인"};
    return textAt(texts, 4, code);
}

QString buyTypeRealText(const QString &code)
{
    static const char *const texts[] = {"현금", "현금R", "카드", "카드취소", "온라인", "상점카드"};
    return textAt(texts, 6, code);
}

QString settlementText(int state, const QString &buyCash, const QString &methodText, const QString &actualText)
{
    const QString cash = QStringLiteral("현금");
    const QString card = QStringLiteral("카드");
    const QString online = QStringLiteral("온라인");
    QString text;
    // Only a finished order takes a cash status from buyCash. "0" with cash actually taken means
    // waiting for payment, "1" means paid in cash, and "2" means paid to the driver.
    if (state == StateFinished) {
        if (buyCash == QLatin1String("0") && actualText.contains(cash))
            text = QStringLiteral("결제대기");
        else if (buyCash == QLatin1String("1") && actualText.contains(cash))
            text = QStringLiteral("현금결제완료");
        else if (buyCash == QLatin1String("2"))
            text = QStringLiteral("기사지급완료");
    }
    // These returns take precedence over that status, in this order. For example, a finished order
    // with method 현금, actual 현금R and buyCash "1" passes all three checks and returns 현금결제완료. With
    // actual 현금 instead, the same order returns 결제완료.
    if (methodText == cash && actualText == card && text != QStringLiteral("현금결제완료")
        && buyCash != QLatin1String("2"))
        return QStringLiteral("결제금지급");
    if (methodText == actualText && (methodText == cash || methodText == card || methodText == online))
        return QStringLiteral("결제완료");
    if ((methodText == online) != (actualText == online))
        return QStringLiteral("결제금확인");
    return text;
}

std::optional<SettlementStep> settlementStepFor(const QString &text)
{
    // Maps the two texts a clerk can settle to the question to ask, the buyCash value to store,
    // and the text to show afterwards. The stored values match the "1" and "2" cases of
    // settlementText.
    if (text == QStringLiteral("결제대기"))
        return SettlementStep{QStringLiteral("기사에게서 결제금을 받으셨습니까?"), QStringLiteral("1"),
                              QStringLiteral("현금결제완료")};
    if (text == QStringLiteral("결제금지급"))
        return SettlementStep{QStringLiteral("기사에게서 결제금을 지급하셨습니까?"), QStringLiteral("2"),
                              QStringLiteral("기사지급완료")};
    return std::nullopt;
}

std::optional<QColor> settlementCellColour(const QString &methodText, const QString &actualText,
                                           const QString &settlement)
{
    const QColor fuchsia(Qt::magenta);
    std::optional<QColor> colour;
    // Later checks override this one. A settled cash payment or driver payout is sky blue even
    // when the methods differ, and a payout still due is fuchsia. Matching methods with any other
    // settlement get no colour.
    if (methodText != actualText && !settlement.contains(QStringLiteral("완료")))
        colour = fuchsia;
    if (settlement == QStringLiteral("현금결제완료") || settlement == QStringLiteral("기사지급완료"))
        colour = colorFromIdent(QStringLiteral("clSkyBlue"));
    else if (settlement == QStringLiteral("결제금지급"))
        colour = fuchsia;
    return colour;
}

QString storeInsertStatement(const StoreOrderInsert &o)
{
    // Every value is quoted or checked as a number, so the statement always fills.
    return *fillSql(statements::StoreOrderInsert.text(),
                    {o.soleAgencyId, o.agencyId, o.storeId, QStringLiteral("0"), o.storeAddr, o.storePosition,
                     o.startCustom, o.startCustomAddr, o.startCustomAddr2, o.startCustomPosition, o.arriveCustom,
                     o.arriveCustomAddr, o.arriveCustomAddr2, o.arriveCustomPosition, o.arriveCustomDetailInfo,
                     o.emTel, o.reservationDate, o.reservationTime, o.deliveryMemo, QStringLiteral("0"),
                     QString::number(o.productFee), QString::number(o.deliveryFee), QStringLiteral("0"),
                     QString::number(StateAccepted), QString::number(o.orderBuyType), o.operatingTime,
                     o.orderProduct, o.groupOrder, o.groupOrderUid, o.storeCard, o.orderLength, o.requestKey});
}

QString storeOrderByKeyStatement(const QString &storeId, const QString &requestKey)
{
    return *fillSql(statements::StoreOrderByRequestKey.text(), {storeId, requestKey});
}

std::optional<QString> stateSelectStatement(const QString &uid)
{
    // Gives nothing when fillSql gives nothing for the uid, so the caller gets no statement to
    // run.
    return fillSql(statements::OrderStateCheck.text(), {uid});
}

std::optional<QString> stateUpdateStatement(const QString &state, const QString &uid, const QString &now)
{
    // The state is compared trimmed with the cancelled code. A cancel uses its own statement,
    // which fills the current time into two placeholders before the uid.
    if (state.trimmed() == QString::number(StateCancelled))
        return fillSql(statements::OrderStateCancel.text(), {state, now, now, uid});
    return fillSql(statements::OrderStateChange.text(), {state, uid});
}

std::optional<QString> storeCancelStatement(const QString &uid)
{
    return fillSql(statements::StoreOrderCancel.text(), {uid});
}

std::optional<QString> settlementStatement(const QString &buyCash, const QString &uid)
{
    return fillSql(statements::StoreCashSettlement.text(), {buyCash, uid});
}

} // namespace qx::orderdesk
