#pragma once
#include "store/business_checks.h"
#include "orderdesk/geocoding.h"
#include "core/startup_load.h"
#include "orderdesk/web_pages.h"
#include "orderdesk/outbox_sender.h"
#include "core/notice.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace qx {
class Requests;
struct TUSER_INFO;
struct TUSER_SET;
}

namespace qx::store {


// The values of the quick entry's fields, as shown.
struct QuickEntryFields {
    QString phone;
    QString distance; // km as decimal text
    qint64 deliveryFee = 0;
    qint64 goodsPrice = 0; // "결제금액"
    QString memo;
    QString addr1; // address (cxEdt_Addr1)
    QString addr3; // detail address (cxEdt_Addr3)
    QString mapX;  // hidden latitude (cxEdt_MapX)
    QString mapY;  // hidden longitude (cxEdt_MapY)
    bool operator==(const QuickEntryFields &) const = default;
};

// The fields the view moves the focus to.
enum class QuickEntryField { Phone, Distance, DeliveryFee, GoodsPrice, Memo, Address, DetailAddress };

// Payment of a request, as the three send buttons set it.
enum class BuyType { Cash = 1, Card = 2, Prepaid = 3 };

// How a send ended. Waiting: the request is in the desk's outbox (the line
// is down, or its answer was lost) and goes by itself, stored once.
enum class SendOutcome { NotDeliveryUser, Refused, Failed, Waiting, Accepted };

// The order board's quick entry `frm_JON` side panel without its widgets:
// distance and fee, the favourite areas, the address search and map pick,
// set phrases and sending a new delivery request. What the clerk reads comes
// out as notices; questions go to the confirmer.
class QuickEntryController : public NoticeSource {
    Q_OBJECT
public:
    // A request of the same phone and address within this many minutes asks first.
    static constexpr int DuplicateWindowMinutes = 10;

    static const QStringList &goodTypeNames();   // "면", "찜", "피자", "기타"
    static const QStringList &pickUpMinutes();   // "0", "5", "10", "15", "20", "30"
    static const QStringList &pickUpCaptions();  // "즉시", "5분", ...
    static const QStringList &setPhrases();      // "단골고객", "전화먼저", "독촉전화"

    // The message of a request that waits in the outbox.
    static inline const QString WaitingMessage =
        QStringLiteral("서버 응답이 없어 전송 대기 중입니다.\n연결되면 자동으로 접수됩니다.");

    QuickEntryController(ProgramSession &session, TUSER_SET &userSet, IniFile &settings, const StartupLists &lists,
                         Requests &requests, orderdesk::HttpGetter &http, AcceptanceGate &gate,
                         orderdesk::OutboxSender &outbox, Confirmer &confirmer, QObject *parent = nullptr);

    // The favourite areas, fee bands and delivery areas the panel shows.
    const StartupLists &lists() const { return m_lists; }
    // The remembered choices the panel starts from.
    const TUSER_SET &userSet() const { return m_userSet; }

    const QuickEntryFields &fields() const { return m_fields; }

    // Typing: plain fields are taken as they are; the address clears the
    // coordinates, distance and fee when emptied.
    void setPhone(const QString &text);
    void setMemo(const QString &text);
    void setAddress(const QString &text);
    void setDetailAddress(const QString &text);
    void setDeliveryFee(qint64 fee);
    void setGoodsPrice(qint64 price);
    // Money as typed ("15,000원"); text that is not an amount is kept
    // unread and refuses the next send with a message.
    void setDeliveryFeeText(const QString &text);
    void setGoodsPriceText(const QString &text);
    // Leaving the distance field: the fee follows the typed distance.
    void distanceEdited(const QString &text);
    // The address field is read-only when the session's addrChk is "0".
    bool addressReadOnly() const;
    // The favourites' distance column shows unless the session's MapLine is "n".
    bool distanceShown() const;

    // Options, each kept in the user settings and written to section "User".
    void setGoodType(int index);
    void setStockUse(bool on);
    void setGoodsAdd(bool on);
    void setQookStatus(bool on);
    void setStoreCard(bool on);
    void setReqTime(int index);

    // Fills the entry from another window: phone|address|detail|lat,lng|price.
    void DeliveryRequest(const QString &Text);
    // Distance and fee from the coordinates in the entry.
    void proc_Calc_Dis();

    // Favourite areas (the start-up lists' stMap): rows passing a filter button, and a pick.
    QList<int> favouriteRows(const QString &key) const;
    void pickFavourite(int index);

    // Address search: the tab's page reports a choice through its title.
    void addressPageTitleChanged(const QString &title);
    // A place picked in the map search window.
    void placePicked(const qx::orderdesk::MapPick &pick);
    // Empties every field, as the board's opening does.
    void reset() { clearFields(); }

    // "★" + phrase + "★" in front of the detail address.
    void prependPhrase(const QString &phrase);
    // The memo-text panel's five texts (Msg1..Msg5) and their saving.
    QStringList memoTexts() const;
    void saveMemoTexts(const QStringList &texts);

    // "현금", "카드", "선결제".
    SendOutcome send(BuyType buyType);

    // The page of the address search tab for a delivery area.
    static QUrl addressSearchUrl(const DeploymentSettings &settings, const QString &area);

signals:
    void fieldsChanged();
    // The view focuses the field and puts the caret at its end.
    void focusRequested(QuickEntryField field);
    // Around a send: the board pauses its timer, then reloads (which
    // resumes it), so the clerk sees what the server holds before the next send.
    void sendStarted();
    void sendFinished();

private:
    void setCoordinates(const QString &latitude, const QString &longitude);
    void geocodeChoice(const QString &address, const QString &detail);
    SendOutcome sendChecked(BuyType buyType);
    void markReadable(QuickEntryField field, bool readable);
    bool fieldsReadable();
    bool confirmNoDuplicate(bool lineDown);
    std::optional<qint64> minutesSinceWaitingTwin() const;
    orderdesk::StoreOrderInsert orderOfFields(BuyType buyType) const;
    QString goodsText() const;
    void clearFields();
    void changed();

    ProgramSession &m_programSession;
    TUSER_INFO &m_session;
    TUSER_SET &m_userSet;
    IniFile &m_settings; // where the options are kept
    const StartupLists &m_lists;
    Requests &m_requests;
    orderdesk::HttpGetter &m_http;
    AcceptanceGate &m_gate;
    orderdesk::OutboxSender &m_outbox;
    Confirmer &m_confirmer;
    QuickEntryFields m_fields;
    QSet<int> m_unreadable; // money fields whose text is not an amount
};

} // namespace qx::store
