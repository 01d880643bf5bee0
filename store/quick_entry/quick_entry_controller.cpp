#include "quick_entry_controller.h"

#include "core/envelopes.h"
#include "core/log.h"
#include "core/message_box.h"
#include "core/sql_text.h"
#include "core/utilities.h"
#include "orderdesk/order_record.h"
#include "orderdesk/web_pages.h"
#include "store/board/board_controller.h"
#include "store/quick_entry/delivery_fee.h"
#include "store/quick_entry/favourite_areas.h"

#include <exception>

namespace qx::store {

namespace od = qx::orderdesk;

namespace {

const QString Flag1 = QStringLiteral("1");
const QString Flag0 = QStringLiteral("0");

QString flag(bool on)
{
    return on ? Flag1 : Flag0;
}

// Money as the fields and other windows write it ("12,000" or "12000").
qint64 moneyOf(const QString &text)
{
    return QString(text).remove(QLatin1Char(',')).trimmed().toLongLong();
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

QuickEntryController::QuickEntryController(HttpGetter &http, QObject *parent) : QObject(parent), m_http(http)
{
}

void QuickEntryController::attachBoard(BoardController &board)
{
    m_board.pauseTimer = [&board] { board.pauseTimer(); };
    m_board.resumeTimer = [&board] { board.resumeTimer(); };
    m_board.proc_ManualSearch = [&board] { board.proc_ManualSearch(); };
}

void QuickEntryController::setAcceptanceGate(std::function<GateRefusal(const QString &)> gate)
{
    m_board.acceptanceGate = std::move(gate);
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

void QuickEntryController::distanceEdited(const QString &text)
{
    m_fields.distance = text;
    m_fields.deliveryFee = deliveryFeeFor(text.trimmed().toDouble());
    changed();
}

bool QuickEntryController::addressReadOnly() const
{
    return GT_USERIF.addrChk == Flag0;
}

// ---- options ---------------------------------------------------------------

void QuickEntryController::setGoodType(int index)
{
    writeUserSet(GT_USERSET, &TUSER_SET::GoodType, index);
}

void QuickEntryController::setStockUse(bool on)
{
    writeUserSet(GT_USERSET, &TUSER_SET::StockUse, flag(on));
}

void QuickEntryController::setGoodsAdd(bool on)
{
    writeUserSet(GT_USERSET, &TUSER_SET::GoodsAdd, flag(on));
}

void QuickEntryController::setQookStatus(bool on)
{
    writeUserSet(GT_USERSET, &TUSER_SET::QookStatus, flag(on));
}

void QuickEntryController::setStoreCard(bool on)
{
    writeUserSet(GT_USERSET, &TUSER_SET::StoreCard, flag(on));
}

void QuickEntryController::setReqTime(int index)
{
    writeUserSet(GT_USERSET, &TUSER_SET::ReqTime, index);
}

// ---- filling ---------------------------------------------------------------

void QuickEntryController::DeliveryRequest(const QString &Text)
{
    const QStringList parts = GetTextSeperation(QLatin1Char('|'), Text);
    if (parts.size() != 5) {
        m_fields.phone.clear();
        m_fields.addr1.clear();
        m_fields.addr3.clear();
        changed();
        return;
    }
    const QString &coordinates = parts[3];
    if (!coordinates.contains(QLatin1Char(',')))
        return;
    const qsizetype comma = coordinates.indexOf(QLatin1Char(','));
    m_fields.mapX = coordinates.left(comma);
    m_fields.mapY = coordinates.mid(comma + 1);
    m_fields.phone = parts[0];
    m_fields.addr1 = parts[1];
    m_fields.addr3 = parts[2];
    const QString &price = parts[4];
    if (!price.isEmpty() && price != Flag0)
        m_fields.goodsPrice = moneyOf(price);
    proc_Calc_Dis();
    emit focusRequested(QuickEntryField::DetailAddress);
}

void QuickEntryController::proc_Calc_Dis()
{
    const double distance = storeDistanceTo(m_fields.mapX, m_fields.mapY);
    m_fields.distance = distanceText(distance);
    m_fields.deliveryFee = deliveryFeeFor(distance);
    changed();
}

void QuickEntryController::setCoordinates(const QString &latitude, const QString &longitude)
{
    m_fields.mapX = latitude;
    m_fields.mapY = longitude;
}

// ---- favourite areas -------------------------------------------------------

QList<int> QuickEntryController::favouriteRows(const QString &key) const
{
    return store::favouriteRows(GSL_ST_MAP, key);
}

void QuickEntryController::pickFavourite(int index)
{
    if (index < 0 || index >= GSL_ST_MAP.slAddr.size())
        return;
    const Coordinates at = splitCoordinates(GSL_ST_MAP.slGps.value(index));
    setCoordinates(at.latitude, at.longitude);
    m_fields.addr1 = GSL_ST_MAP.slSAddr.value(index);
    m_fields.distance = GSL_ST_MAP.slGpsLen.value(index);
    m_fields.deliveryFee = moneyOf(GSL_ST_MAP.slPrice.value(index)) + surchargesInForce(GT_USERIF);
    changed();
    emit focusRequested(QuickEntryField::Address);
}

// ---- address search and map ------------------------------------------------

QUrl QuickEntryController::addressSearchUrl(const DeploymentSettings &settings, const QString &area)
{
    return QUrl(QStringLiteral("http://%1:%2/pos/daumzipcode_delivery.php?schAddr=")
                    .arg(settings.webHost)
                    .arg(settings.webPort)
                + area);
}

QUrl QuickEntryController::mapSearchUrl(const DeploymentSettings &settings)
{
    return QUrl(QStringLiteral("http://%1:%2/map/map_app.html?gps=%3,%4")
                    .arg(settings.webHost)
                    .arg(settings.webPort)
                    .arg(GT_USERIF.MapX, GT_USERIF.MapY));
}

void QuickEntryController::addressPageTitleChanged(const QString &title)
{
    if (const std::optional<od::AddressPick> pick = od::parseAddressTitle(title))
        geocodeChoice(pick->address, pick->detail.value_or(QString()));
}

void QuickEntryController::geocodeChoice(const QString &address, const QString &detail)
{
    QString httpError;
    const QByteArray body = m_http.get(geocodeUrl(DeploymentSettings::load(), address), &httpError);
    const GeocodeAnswer answer = parseGeocodeAnswer(body);
    if (!answer.wellFormed) {
        const QString reason = httpError.isEmpty() ? answer.parseError : httpError;
        Log(QStringLiteral("frm_JON[geocode:XML Load error:") + reason);
        GMessagebox(QStringLiteral("XML Load error:") + reason, QStringLiteral("E"));
        return;
    }
    if (answer.newAddress.isEmpty()) {
        GMessagebox(QStringLiteral("주소가 정확하지 않습니다."), QStringLiteral("I"));
        return;
    }
    setCoordinates(answer.lat, answer.lng);
    m_fields.addr1 = address;
    m_fields.addr3 = detail;
    proc_Calc_Dis();
    emit focusRequested(QuickEntryField::DetailAddress);
}

void QuickEntryController::mapTitleChanged(const QString &title)
{
    const std::optional<od::MapPick> pick = od::parseMapTitle(title);
    if (!pick)
        return;
    setCoordinates(pick->latitude, pick->longitude);
    m_fields.addr1 = pick->address();
    proc_Calc_Dis();
    emit focusRequested(QuickEntryField::DetailAddress);
}

// ---- set phrases -----------------------------------------------------------

void QuickEntryController::prependPhrase(const QString &phrase)
{
    m_fields.addr3 = phraseMark(phrase) + m_fields.addr3;
    changed();
    emit focusRequested(QuickEntryField::DetailAddress);
}

namespace {
constexpr QString TUSER_SET::*MemoKeys[] = {&TUSER_SET::Msg1, &TUSER_SET::Msg2, &TUSER_SET::Msg3, &TUSER_SET::Msg4,
                                             &TUSER_SET::Msg5};
}

QStringList QuickEntryController::memoTexts() const
{
    QStringList texts;
    for (QString TUSER_SET::*key : MemoKeys)
        texts << GT_USERSET.*key;
    return texts;
}

void QuickEntryController::saveMemoTexts(const QStringList &texts)
{
    for (int i = 0; i < int(std::size(MemoKeys)); ++i)
        writeUserSet(GT_USERSET, MemoKeys[i], texts.value(i));
}

// ---- sending ---------------------------------------------------------------

SendOutcome QuickEntryController::send(BuyType buyType)
{
    if (!DeliveryUseDisable) {
        GMessagebox(QStringLiteral("배달대행 사용자가 아닙니다.."), QStringLiteral("ZEMKI"));
        return SendOutcome::NotDeliveryUser;
    }
    if (m_board.pauseTimer)
        m_board.pauseTimer();
    SendOutcome outcome = SendOutcome::Failed;
    try {
        outcome = sendChecked(buyType);
    } catch (const std::exception &e) {
        const QString text = QStringLiteral("에러:") + QString::fromLocal8Bit(e.what());
        Log(text);
        GMessagebox(text, QStringLiteral("E"));
    }
    if (m_board.proc_ManualSearch)
        m_board.proc_ManualSearch();
    if (m_board.resumeTimer)
        m_board.resumeTimer();
    return outcome;
}

SendOutcome QuickEntryController::sendChecked(BuyType buyType)
{
    const GateRefusal refusal =
        m_board.acceptanceGate ? m_board.acceptanceGate(m_fields.addr1) : GateRefusal::None;
    if (refusal != GateRefusal::None) {
        GMessagebox(BusinessChecks::refusalMessage(refusal), QStringLiteral("I"));
        return SendOutcome::Refused;
    }

    const bool grouped = GT_USERSET.GoodsAdd == Flag1;
    const qint64 fee = m_fields.deliveryFee != 0 ? m_fields.deliveryFee : deliveryFeeFor(0);

    od::StoreOrderInsert order;
    order.soleAgencyId = GT_USERIF.ComID;
    order.agencyId = GT_USERIF.AgencyID;
    order.storeId = GT_USERIF.StoreID;
    order.storeAddr = GT_USERIF.StoreAddress;
    order.storePosition = GT_USERIF.StorePosition;
    order.startCustom = GT_USERIF.StoreName;
    order.startCustomAddr = GT_USERIF.StoreAddress;
    order.startCustomPosition = GT_USERIF.StorePosition;
    order.arriveCustom = m_fields.addr1;
    order.arriveCustomAddr = m_fields.addr1;
    order.arriveCustomAddr2 = m_fields.addr3;
    order.arriveCustomPosition = m_fields.mapX + QLatin1Char(',') + m_fields.mapY;
    order.emTel = m_fields.phone;
    order.deliveryMemo = m_fields.memo;
    order.productFee = m_fields.goodsPrice;
    order.deliveryFee = fee;
    order.orderBuyType = int(buyType);
    order.operatingTime = pickUpMinutes().value(GT_USERSET.ReqTime, pickUpMinutes().first());
    order.orderProduct = goodsText();
    order.groupOrder = GT_USERSET.GoodsAdd;
    order.groupOrderUid = grouped ? groupOrderUid() : QString();
    order.storeCard = GT_USERSET.StoreCard;
    order.orderLength = m_fields.distance;

    // The envelope carries the statement in CDATA exactly as built, so the
    // typed texts need no XML escaping of their own.
    if (!executeStatement(od::storeInsertStatement(order), KEY_STORE_ORDER))
        return SendOutcome::Failed;
    GMessagebox(QStringLiteral("접수하였습니다"), QStringLiteral("I"));
    clearFields();
    return SendOutcome::Accepted;
}

QString QuickEntryController::groupOrderUid() const
{
    const std::optional<QString> sql = fillSql(
        QStringLiteral("SELECT TOP 1 UID FROM ORDERS WHERE STORE_ID = '%s' AND GROUP_ORDER != '1' ORDER BY UID DESC"),
        {GT_USERIF.StoreID});
    const AnswerRecords answer = readAnswer({GTx_Select(*sql)});
    if (!answer.ok() || answer.records.isEmpty())
        return {};
    return answer.records.first().value(0);
}

QString QuickEntryController::goodsText() const
{
    QString text;
    if (GT_USERSET.QookStatus == Flag1)
        text += QStringLiteral("[배차후]");
    if (GT_USERSET.StockUse == Flag1)
        text += QStringLiteral("[통]");
    return text + goodTypeNames().value(GT_USERSET.GoodType, goodTypeNames().first());
}

void QuickEntryController::clearFields()
{
    m_fields = {};
    changed();
}

void QuickEntryController::changed()
{
    emit fieldsChanged();
}

} // namespace qx::store
