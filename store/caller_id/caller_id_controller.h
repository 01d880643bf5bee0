#pragma once
#include "caller_event.h"
#include "customer_directory.h"

#include <QList>
#include <QMetaType>
#include <QObject>

#include <optional>

namespace qx {
struct TUSER_INFO;
struct ChargeBand;
}

namespace qx::store {

// What a call asks of the point of sale's main window while it exists.
class PointOfSaleCallerSide {
public:
    virtual ~PointOfSaleCallerSide() = default;
    // Empties the customer fields.
    virtual void ClearMemberForm() = 0;
    // Puts the number into the phone field and looks it up; a known customer
    // fills the fields and is handed to the quick entry. Returns the customer.
    virtual std::optional<Customer> MemberDataLoad(const QString &telephone) = 0;
    // call_print_yn: print a caller ticket for each call.
    virtual bool callPrintOn() const = 0;
    virtual void CallMemberPrint() = 0;
};

// The caller card: a known customer with the fee the quick entry would
// charge to their address now (distance band and surcharges in force).
struct CallerCard {
    Customer customer;
    double distance = 0;
    qint64 deliveryFee = 0;
};

// What the pop-up shows for one call.
struct CallerPopup {
    QString callerNumber;
    QString address; // empty unless the point of sale knows the customer
    std::optional<CallerCard> card;
};

CallerCard callerCardFor(const Customer &customer, const QList<ChargeBand> &bands, const TUSER_INFO &session);

// CID_DATA_IN of the store main window: every call event from the relay or
// the serial unit comes here.
class CallerIdController : public QObject {
    Q_OBJECT
public:
    CallerIdController(const TUSER_INFO &session, const QList<ChargeBand> &bands, QObject *parent = nullptr);

    // The point of sale's main window once it exists (null before).
    void setPointOfSale(PointOfSaleCallerSide *pos) { m_pos = pos; }

    void CID_DATA_IN(const QString &Text);

signals:
    // Shown for every event with a caller number.
    void popupRequested(const qx::store::CallerPopup &popup);

private:
    const TUSER_INFO &m_session;
    const QList<ChargeBand> &m_bands;
    PointOfSaleCallerSide *m_pos = nullptr;
};

} // namespace qx::store

Q_DECLARE_METATYPE(qx::store::CallerPopup)
