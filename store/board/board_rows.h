#pragma once
#include "orderdesk/order_record.h"
#include "orderdesk/request_outbox.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <functional>
#include <optional>

// Rules of the store's order board that turn one record of the board query
// into a row: filters, elapsed time, destination, rider marker, payment and
// settlement texts, colours and the sounds a change announces.
namespace qx::store {

// Fields of the board query, in select order.
enum BoardField {
    F_UID, F_STATE, F_WDATE, F_LENGTH, F_WDATE_SHORT, F_WTIME, F_DELIVERY_FEE, F_ADDR, F_ADDR2, F_EM_TEL,
    F_PRODUCT, F_SPEED, F_RIDER_NAME, F_RIDER_TEL, F_PRODUCT_FEE, F_BUY_TYPE, F_BUY_TYPE_REAL, F_BUY_CASH,
    F_WORKING_TIME, F_PICKUP_TIME, F_FINISH_TIME, F_MEMO, F_M4A, F_CANCEL_CTYPE, F_POSITION, F_CUSTOMER,
    F_WAIT_TIME, BoardFieldCount
};

struct BoardFilter {
    QString states = QStringLiteral("A"); // "A" or ten "1"/"0" for states 1..10
    bool cash = true;
    bool card = true;
    bool online = true;
    // Active text filters only (blank or placeholder text is passed as empty).
    QString destination;
    QString customerPhone;
    QString rider;
};

bool passesFilter(const QStringList &record, const BoardFilter &filter);

// The elapsed-time rules are the order desk's, shared with the agency board.
using orderdesk::elapsedMinutes;
using orderdesk::elapsedText;
// From the third word on, joined without spaces, when the address has three
// or more words (province and city dropped); else the address itself.
QString destinationText(const QString &address);
// The rider's name with the delay marker of dispatched orders.
QString riderText(int state, const QString &name, const QString &speed);

struct BoardRow {
    QStringList record;
    int state = 1;
    int elapsed = 0;
    QString uid;
    QString stateName;
    QString elapsedLabel;
    QString requested;     // "MM/DD\nhh:nn"
    QString destination;   // destination + " " + detail
    QString customerPhone;
    QString rider;
    QString riderPhone;
    QString method;
    QString actual;
    QString settlement;
    double distance = 0;
    qint64 deliveryFee = 0;
    qint64 productFee = 0;
    int speed = 0;
    QString requestKey; // set on a request still in the desk's outbox (no order yet)
};

BoardRow buildRow(const QStringList &record, const QDateTime &arrivedAt);
// The grey row of a request in the outbox: "전송 대기" with the time it was
// typed, or "전송 보류" with the reason in the memo column.
BoardRow outboxRow(const orderdesk::OutboxEntry &entry);
// Adds a minute to a running row's elapsed time.
void advanceMinute(BoardRow &row);

// Colours of a row and of the three cells that override it.
struct CellStyle {
    QColor background;
    QColor text = Qt::black;
};
using ColourLookup = std::function<QColor(const QString &colourKey)>;
QColor rowBackground(const BoardRow &row, const ColourLookup &colourOf);
std::optional<CellStyle> settlementCellStyle(const BoardRow &row);
std::optional<CellStyle> riderCellStyle(const BoardRow &row);
std::optional<CellStyle> arrivalCellStyle(const BoardRow &row);

// What the previous automatic load saw of each order, and the sounds the
// current load queues from the differences (sorted, each at most once).
class OrderMemory {
public:
    void clear() { m_seen.clear(); }
    // Records the row; returns the sounds its change announces.
    QStringList observe(const BoardRow &row);

private:
    struct Seen {
        int state;
        QString speed;
        QString waitTime;
    };
    QHash<QString, Seen> m_seen;
};

} // namespace qx::store
