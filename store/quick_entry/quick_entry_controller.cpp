/*
 * Holds the quick entry panel's state and turns it into a delivery request. Typing, favourite
 * picks, geocoded address choices and map picks write into m_fields, recompute distance and fee
 * through proc_Calc_Dis or the fee helpers, and announce it with fieldsChanged. Options go
 * straight to the user settings. send runs its checks in order (readable amounts, the acceptance
 * gate, the duplicate question), then builds a StoreOrderInsert from fields, session and options
 * and hands it to the outbox. The fields are cleared once the request is stored or waiting.
 */
#include "quick_entry_controller.h"

#include "core/clock.h"
#include "core/envelopes.h"
#include "core/log.h"
#include "core/requests.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/sql_text.h"
#include "core/text.h"
#include "core/money.h"
#include "orderdesk/order_record.h"
#include "orderdesk/web_pages.h"
#include "store/quick_entry/delivery_fee.h"
#include "store/quick_entry/favourite_areas.h"
#include "core/statements/store_statements.h"

#include <QDateTime>
#include <QUuid>
#include <exception>

namespace qx::store {

namespace od = qx::orderdesk;

namespace {

const QString Flag1 = QStringLiteral("1");
const QString Flag0 = QStringLiteral("0");

// Options are kept as "1"/"0" text, the same form goodsText compares against.
QString flag(bool on)
{
    return on ? Flag1 : Flag0;
}

// Only the three fields that markReadable tracks have captions; any other field gives an empty
// one.
QString fieldCaption(QuickEntryField field)
{
    switch (field) {
    case QuickEntryField::DeliveryFee: return QStringLiteral("배달료");
    case QuickEntryField::GoodsPrice: return QStringLiteral("결제금액");
    case QuickEntryField::Distance: return QStringLiteral("거리");
    default: return {};
    }
}

QString phraseMark(const QString &phrase)
{
    return QStringLiteral("★") + phrase + QStringLiteral("★");
}

} // namespace

const QStringList &QuickEntryController::goodTypeNames()
{
    static const QStringList names = {QStringLiteral("면"), QStringLiteral("찜"), QStringLiteral("피자"),
                                      QStringLiteral("기타")};
    return names;
}

const QStringList &QuickEntryController::pickUpMinutes()
{
    static const QStringList minutes = {QStringLiteral("0"),  QStringLiteral("5"),  QStringLiteral("10"),
                                        QStringLiteral("15"), QStringLiteral("20"), QStringLiteral("30")};
    return minutes;
}

const QStringList &QuickEntryController::pickUpCaptions()
{
    static const QStringList captions = {QStringLiteral("즉시"), QStringLiteral("5분"),  QStringLiteral("10분"),
                                         QStringLiteral("15분"), QStringLiteral("20분"), QStringLiteral("30분")};
    return captions;
}

const QStringList &QuickEntryController::setPhrases()
{
    static const QStringList phrases = {QStringLiteral("단골고객"), QStringLiteral("전화먼저"),
                                        QStringLiteral("독촉전화")};
    return phrases;
}

QuickEntryController::QuickEntryController(ProgramSession &session, TUSER_SET &userSet, IniFile &settings,
                                         const StartupLists &lists, Requests &requests, orderdesk::HttpGetter &http,
                                         AcceptanceGate &gate, orderdesk::OutboxSender &outbox, Confirmer &confirmer,
                                         QObject *parent)
    : NoticeSource(parent)
    , m_programSession(session)
    , m_session(session.user)
    , m_userSet(userSet)
    , m_settings(settings)
    , m_lists(lists)
    , m_requests(requests)
    , m_http(http)
    , m_gate(gate)
    , m_outbox(outbox)
    , m_confirmer(confirmer)
{
}

// ---- typing ----------------------------------------------------------------

void QuickEntryController::setPhone(const QString &text)
{
    m_fields.phone = text;
}

void QuickEntryController::setMemo(const QString &text)
{
    m_fields.memo = text;
}

// Only emptying the address clears the derived values and emits fieldsChanged. Typing a new
// address keeps the old coordinates, distance and fee until a search, map pick or favourite
// replaces them.
void QuickEntryController::setAddress(const QString &text)
{
    m_fields.addr1 = text;
    if (!text.isEmpty())
        return;
    m_fields.mapX.clear();
    m_fields.mapY.clear();
    m_fields.distance.clear();
    m_fields.deliveryFee = 0;
    changed();
}

void QuickEntryController::setDetailAddress(const QString &text)
{
    m_fields.addr3 = text;
}

void QuickEntryController::setDeliveryFee(qint64 fee)
{
    m_fields.deliveryFee = fee;
}

void QuickEntryController::setGoodsPrice(qint64 price)
{
    m_fields.goodsPrice = price;
}

void QuickEntryController::setDeliveryFeeText(const QString &text)
{
    // Unreadable text leaves the previous amount in place but marks the field, so the next send
    // refuses until a readable amount is typed.
    const std::optional<qint64> fee = parseMoney(text);
    if (fee)
        m_fields.deliveryFee = *fee;
    markReadable(QuickEntryField::DeliveryFee, fee.has_value());
}

void QuickEntryController::setGoodsPriceText(const QString &text)
{
    const std::optional<qint64> price = parseMoney(text);
    if (price)
        m_fields.goodsPrice = *price;
    markReadable(QuickEntryField::GoodsPrice, price.has_value());
}

// Marks are keyed by the enum's int value. A readable entry removes the mark, so only the latest
// text of each field counts.
void QuickEntryController::markReadable(QuickEntryField field, bool readable)
{
    if (readable)
        m_unreadable.remove(int(field));
    else
        m_unreadable.insert(int(field));
}

void QuickEntryController::distanceEdited(const QString &text)
{
    // A readable distance is kept as trimmed text, not reformatted. The fee becomes band fee plus
    // surcharges, e.g. "2.5" in a 2–3 band priced 3500 with a 500 fixed surcharge gives 4000.
    const std::optional<double> distance = parseDecimal(text);
    markReadable(QuickEntryField::Distance, distance.has_value());
    if (!distance)
        return;
    m_fields.distance = text.trimmed();
    m_fields.deliveryFee = deliveryFeeFor(*distance, m_lists.charge, m_session);
    changed();
}

bool QuickEntryController::addressReadOnly() const
{
    return m_session.addrChk == Flag0;
}

bool QuickEntryController::distanceShown() const
{
    return m_session.MapLine != QLatin1String("n");
}

// ---- options ---------------------------------------------------------------

void QuickEntryController::setGoodType(int index)
{
    // Each option is written through writeUserSet into m_userSet and the settings. orderOfFields
    // and goodsText read m_userSet at send time.
    writeUserSet(m_userSet, &TUSER_SET::GoodType, index, m_settings);
}

void QuickEntryController::setStockUse(bool on)
{
    writeUserSet(m_userSet, &TUSER_SET::StockUse, flag(on), m_settings);
}

void QuickEntryController::setGoodsAdd(bool on)
{
    writeUserSet(m_userSet, &TUSER_SET::GoodsAdd, flag(on), m_settings);
}

void QuickEntryController::setQookStatus(bool on)
{
    writeUserSet(m_userSet, &TUSER_SET::QookStatus, flag(on), m_settings);
}

void QuickEntryController::setStoreCard(bool on)
{
    writeUserSet(m_userSet, &TUSER_SET::StoreCard, flag(on), m_settings);
}

void QuickEntryController::setReqTime(int index)
{
    writeUserSet(m_userSet, &TUSER_SET::ReqTime, index, m_settings);
}

// ---- filling ---------------------------------------------------------------

void QuickEntryController::DeliveryRequest(const QString &Text)
{
    // Without exactly five "|" parts, phone and both address lines are emptied. Coordinates,
    // distance, fee and price stay.
    const QStringList parts = GetTextSeperation(QLatin1Char('|'), Text);
    if (parts.size() != 5) {
        m_fields.phone.clear();
        m_fields.addr1.clear();
        m_fields.addr3.clear();
        changed();
        return;
    }
    const QString &coordinates = parts[3];
    // A coordinates part without a comma fills nothing at all.
    if (!coordinates.contains(QLatin1Char(',')))
        return;
    const qsizetype comma = coordinates.indexOf(QLatin1Char(','));
    m_fields.mapX = coordinates.left(comma);
    m_fields.mapY = coordinates.mid(comma + 1);
    m_fields.phone = parts[0];
    m_fields.addr1 = parts[1];
    m_fields.addr3 = parts[2];
    const QString &price = parts[4];
    // A price of "" or "0" keeps the goods price already in the entry. Other text that does not
    // parse sets it to 0.
    if (!price.isEmpty() && price != Flag0)
        m_fields.goodsPrice = parseMoney(price).value_or(0);
    proc_Calc_Dis();
    emit focusRequested(QuickEntryField::DetailAddress);
}

void QuickEntryController::proc_Calc_Dis()
{
    // The same two-decimal distance feeds both the shown text and the band lookup, so the fee
    // matches the distance the clerk sees.
    const double distance = storeDistanceTo(m_fields.mapX, m_fields.mapY, m_session);
    m_fields.distance = distanceText(distance);
    m_fields.deliveryFee = deliveryFeeFor(distance, m_lists.charge, m_session);
    changed();
}

void QuickEntryController::setCoordinates(const QString &latitude, const QString &longitude)
{
    // Emits nothing; callers announce the change through proc_Calc_Dis or changed.
    m_fields.mapX = latitude;
    m_fields.mapY = longitude;
}

// ---- favourite areas -------------------------------------------------------

QList<int> QuickEntryController::favouriteRows(const QString &key) const
{
    return store::favouriteRows(m_lists.stMap, key);
}

void QuickEntryController::pickFavourite(int index)
{
    // Rows come from favouriteRows over the same stMap; an index outside it is ignored.
    if (index < 0 || index >= m_lists.stMap.size())
        return;
    const StoreMapEntry &area = m_lists.stMap[index];
    const Coordinates at = splitCoordinates(area.gps);
    setCoordinates(at.latitude, at.longitude);
    m_fields.addr1 = area.sAddr;
    // A favourite carries its own distance and price, so nothing is measured and only the
    // surcharges are added. For example, price "3000" plus a 500 surcharge gives 3500, and an
    // unreadable price counts as 0.
    m_fields.distance = area.gpsLen;
    m_fields.deliveryFee = parseMoney(area.price).value_or(0) + surchargesInForce(m_session);
    changed();
    // The focus goes to the address here, whereas searches and map picks move it to the detail
    // address.
    emit focusRequested(QuickEntryField::Address);
}

// ---- address search and map ------------------------------------------------

QUrl QuickEntryController::addressSearchUrl(const DeploymentSettings &settings, const QString &area)
{
    // Host, port and area are joined into the query as they are.
    return QUrl(QStringLiteral("http://%1:%2/pos/daumzipcode_delivery.php?schAddr=")
                    .arg(settings.webHost)
                    .arg(settings.webPort)
                + area);
}

void QuickEntryController::addressPageTitleChanged(const QString &title)
{
    // Titles that parseAddressTitle does not read as a pick are ignored. A pick without a detail
    // gives an empty detail address.
    if (const std::optional<od::AddressPick> pick = od::parseAddressTitle(title))
        geocodeChoice(pick->address, pick->detail.value_or(QString()));
}

void QuickEntryController::geocodeChoice(const QString &address, const QString &detail)
{
    QString httpError;
    // The deployment settings are read from m_settings at each geocode, and the call waits for the
    // answer.
    const QByteArray body = m_http.get(orderdesk::geocodeUrl(DeploymentSettings::load(m_settings), address), &httpError);
    const orderdesk::GeocodeAnswer answer = orderdesk::parseGeocodeAnswer(body);
    if (!answer.wellFormed) {
        // A transport error, when there is one, is reported instead of the parse error.
        const QString reason = httpError.isEmpty() ? answer.parseError : httpError;
        failed(QStringLiteral("frm_JON[geocode:XML Load error"), reason, QStringLiteral("XML Load error:") + reason);
        return;
    }
    // A well-formed answer without a new address leaves every field as it was.
    if (answer.newAddress.isEmpty()) {
        tell(QStringLiteral("주소가 정확하지 않습니다."));
        return;
    }
    setCoordinates(answer.lat, answer.lng);
    // The address is stored as chosen, not as the geocoder's newAddress.
    m_fields.addr1 = address;
    m_fields.addr3 = detail;
    proc_Calc_Dis();
    emit focusRequested(QuickEntryField::DetailAddress);
}

void QuickEntryController::placePicked(const od::MapPick &pick)
{
    setCoordinates(pick.latitude, pick.longitude);
    m_fields.addr1 = pick.address();
    proc_Calc_Dis();
    emit focusRequested(QuickEntryField::DetailAddress);
}

// ---- set phrases -----------------------------------------------------------

void QuickEntryController::prependPhrase(const QString &phrase)
{
    // Repeated presses stack marks in front: "단골고객" then "전화먼저" gives "★전화먼저★★단골고객★" followed by
    // the detail.
    m_fields.addr3 = phraseMark(phrase) + m_fields.addr3;
    changed();
    emit focusRequested(QuickEntryField::DetailAddress);
}

namespace {
// Member pointers in Msg1..Msg5 order. Reading and saving share them, so list index i always maps
// to Msg(i+1).
constexpr QString TUSER_SET::*MemoKeys[] = {&TUSER_SET::Msg1, &TUSER_SET::Msg2, &TUSER_SET::Msg3, &TUSER_SET::Msg4,
                                             &TUSER_SET::Msg5};
}

QStringList QuickEntryController::memoTexts() const
{
    QStringList texts;
    for (QString TUSER_SET::*key : MemoKeys)
        texts << m_userSet.*key;
    return texts;
}

void QuickEntryController::saveMemoTexts(const QStringList &texts)
{
    // Fewer than five texts blank the remaining messages, through value's empty default. Texts
    // past the fifth are dropped.
    for (int i = 0; i < int(std::size(MemoKeys)); ++i)
        writeUserSet(m_userSet, MemoKeys[i], texts.value(i), m_settings);
}

// ---- sending ---------------------------------------------------------------

SendOutcome QuickEntryController::send(BuyType buyType)
{
    // Checked before sendStarted, so a user without delivery requests never pauses the board.
    if (!m_programSession.deliveryRequestsAllowed) {
        tell(QStringLiteral("배달대행 사용자가 아닙니다.."));
        return SendOutcome::NotDeliveryUser;
    }
    emit sendStarted();
    SendOutcome outcome = SendOutcome::Failed;
    // Any std::exception from the checks, the query or the outbox becomes a message and a Failed
    // outcome. sendFinished still fires so the board resumes.
    try {
        outcome = sendChecked(buyType);
    } catch (const std::exception &e) {
        const QString cause = QString::fromLocal8Bit(e.what());
        failed(QStringLiteral("에러"), cause, QStringLiteral("에러:") + cause);
    }
    emit sendFinished();
    return outcome;
}

bool QuickEntryController::fieldsReadable()
{
    // Checked in this order; only the first unreadable field is reported and focused.
    for (QuickEntryField field : {QuickEntryField::DeliveryFee, QuickEntryField::GoodsPrice, QuickEntryField::Distance}) {
        if (!m_unreadable.contains(int(field)))
            continue;
        tell(fieldCaption(field) + QStringLiteral("을(를) 숫자로 입력하세요."));
        emit focusRequested(field);
        return false;
    }
    return true;
}

// A second press, or a second clerk taking the same call, would send a
// second rider: an order of the same phone and address from the last
// minutes, or one still waiting in the outbox, asks first.
bool QuickEntryController::confirmNoDuplicate(bool lineDown)
{
    const QString question = QStringLiteral("같은 주문이 %1분 전에 접수되었습니다. 다시 접수할까요?");
    // An outbox twin is asked about first, line up or down, because the server has not stored it
    // yet.
    if (const std::optional<qint64> minutes = minutesSinceWaitingTwin())
        return m_confirmer.confirm(MessageKind::Question, question.arg(*minutes));
    // With the line down the server query is skipped and the request goes on unasked.
    if (lineDown)
        return true;
    const std::optional<QString> sql =
        fillSql(statements::StoreDuplicateOrder.text(), {m_session.StoreID, m_fields.phone, m_fields.addr1, m_fields.addr3});
    // The check only warns: when it cannot be read the request goes on.
    const AnswerPage answer = readAnswerPage(m_requests.select(*sql));
    if (!answer.succeeded() || answer.records.isEmpty())
        return true;
    // The record gives the earlier order's time and the server's current time, so both come from
    // one clock. Unreadable times or a gap over 600 s count as no duplicate. For example, 12:00:00
    // and 12:07:30 is 450 s, asked as 7 minutes.
    const QStringList times = GetTextSeperation(RecordSeparator, answer.records.first());
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    const QDateTime earlier = QDateTime::fromString(times.value(0), format);
    const QDateTime now = QDateTime::fromString(times.value(1), format);
    if (!earlier.isValid() || !now.isValid() || earlier.secsTo(now) > 60 * DuplicateWindowMinutes)
        return true;
    // An earlier time after now gives a negative gap, e.g. -90 s / 60 = -1, which is shown as 0.
    const qint64 minutes = qMax<qint64>(0, earlier.secsTo(now) / 60);
    return m_confirmer.confirm(MessageKind::Question, question.arg(minutes));
}

// Minutes since a request of the same phone and address went into the outbox,
// while it still waits there.
std::optional<qint64> QuickEntryController::minutesSinceWaitingTwin() const
{
    // Only entries still waiting count, and phone, address and detail must match the fields
    // exactly.
    for (const od::OutboxEntry &entry : m_outbox.entries()) {
        const od::StoreOrderInsert &o = entry.order;
        if (entry.waiting() && o.emTel == m_fields.phone && o.arriveCustomAddr == m_fields.addr1
            && o.arriveCustomAddr2 == m_fields.addr3)
            return qMax<qint64>(0, entry.typedAt.secsTo(clock().now()) / 60);
    }
    return std::nullopt;
}

SendOutcome QuickEntryController::sendChecked(BuyType buyType)
{
    if (!fieldsReadable())
        return SendOutcome::Refused;
    // With the line down the gates are asked again when the request goes.
    const GateRefusal refusal = m_gate.checkAcceptance(m_fields.addr1);
    // Unanswered counts as "line down", not as a refusal. That flag is passed to the duplicate
    // check and, negated, to submit.
    const bool lineDown = refusal == GateRefusal::Unanswered;
    if (refusal != GateRefusal::None && !lineDown) {
        tell(BusinessChecks::refusalMessage(refusal, m_session));
        return SendOutcome::Refused;
    }
    if (!confirmNoDuplicate(lineDown))
        return SendOutcome::Refused;

    // Failed returns without clearing, so the typed request stays for another press.
    switch (m_outbox.submit(orderOfFields(buyType), !lineDown)) {
    case od::SubmitResult::Failed:
        return SendOutcome::Failed;
    case od::SubmitResult::Waiting:
        // Safe in the outbox: the clerk takes the next call.
        tell(WaitingMessage);
        clearFields();
        return SendOutcome::Waiting;
    case od::SubmitResult::Stored:
        break;
    }
    tell(QStringLiteral("접수하였습니다"));
    clearFields();
    return SendOutcome::Accepted;
}

od::StoreOrderInsert QuickEntryController::orderOfFields(BuyType buyType) const
{
    od::StoreOrderInsert order;
    order.soleAgencyId = m_session.ComID;
    order.agencyId = m_session.AgencyID;
    order.storeId = m_session.StoreID;
    order.storeAddr = m_session.StoreAddress;
    order.storePosition = m_session.StorePosition;
    order.startCustom = m_session.StoreName;
    order.startCustomAddr = m_session.StoreAddress;
    order.startCustomPosition = m_session.StorePosition;
    order.arriveCustom = m_fields.addr1;
    order.arriveCustomAddr = m_fields.addr1;
    order.arriveCustomAddr2 = m_fields.addr3;
    order.arriveCustomPosition = m_fields.mapX + QLatin1Char(',') + m_fields.mapY;
    order.emTel = m_fields.phone;
    order.deliveryMemo = m_fields.memo;
    order.productFee = m_fields.goodsPrice;
    // A fee of 0 falls back to the band fee at distance 0 plus surcharges. With no band starting
    // at 0, that is 3000 plus surcharges.
    order.deliveryFee = m_fields.deliveryFee != 0 ? m_fields.deliveryFee : deliveryFeeFor(0, m_lists.charge, m_session);
    order.orderBuyType = int(buyType);
    // ReqTime indexes the pick-up minutes, e.g. 2 gives "10". An index out of range sends "0".
    order.operatingTime = pickUpMinutes().value(m_userSet.ReqTime, pickUpMinutes().first());
    order.orderProduct = goodsText();
    // A grouped request takes the store's last ungrouped order when it goes.
    order.groupOrder = m_userSet.GoodsAdd;
    order.storeCard = m_userSet.StoreCard;
    // ORDER_LENGTH is a number: an address typed by hand or a favourite
    // without a distance sends 0, which every backend stores.
    order.orderLength = m_fields.distance.isEmpty() ? QStringLiteral("0") : m_fields.distance;
    // Given at the press: every try of this request carries it. The
    // envelope carries the statement in CDATA exactly as built, so the
    // typed texts need no XML escaping of their own.
    order.requestKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return order;
}

QString QuickEntryController::goodsText() const
{
    QString text;
    if (m_userSet.QookStatus == Flag1)
        text += QStringLiteral("[배차후]");
    if (m_userSet.StockUse == Flag1)
        text += QStringLiteral("[통]");
    // QookStatus "1", StockUse "1" and GoodType 2 give "[배차후][통]피자". A GoodType outside 0..3 takes
    // the first name.
    return text + goodTypeNames().value(m_userSet.GoodType, goodTypeNames().first());
}

void QuickEntryController::clearFields()
{
    // Every field, coordinates included, returns to its default.
    m_fields = {};
    changed();
}

void QuickEntryController::changed()
{
    // All field changes that need the view to re-read fields() come through this one signal.
    emit fieldsChanged();
}

} // namespace qx::store
