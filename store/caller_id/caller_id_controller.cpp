/*
 * Turns each call event into a pop-up request. When a point of sale is attached, it clears and
 * refills that window's customer fields. A known customer adds their address and a caller card,
 * priced by distance band and the session's surcharges.
 */
#include "caller_id_controller.h"

#include "store/quick_entry/delivery_fee.h"

#include "core/session.h"
#include "core/startup_load.h"

namespace qx::store {

CallerCard callerCardFor(const Customer &customer, const QList<ChargeBand> &bands, const TUSER_INFO &session)
{
    const double distance = storeDistanceTo(customer.latitude, customer.longitude, session);
    return {customer, distance, deliveryFeeFor(distance, bands, session)};
}

CallerIdController::CallerIdController(const TUSER_INFO &session, const QList<ChargeBand> &bands, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_bands(bands)
{
    // The registration lets CallerPopup travel through queued signal connections as well as direct
    // ones.
    qRegisterMetaType<CallerPopup>();
}

void CallerIdController::CID_DATA_IN(const QString &Text)
{
    const CallerEvent event = readCallerEvent(Text);
    CallerPopup popup{event.callerNumber, {}, std::nullopt};
    if (m_pos) {
        m_pos->ClearMemberForm();
        // An event for another store's line still clears the form, but it skips the lookup and the
        // caller ticket.
        if (isForStore(event, m_session.COMTEL)) {
            if (const std::optional<Customer> customer = m_pos->MemberDataLoad(event.callerNumber)) {
                if (!customer->address.isEmpty())
                    popup.address = customer->address + QLatin1Char(' ') + customer->addressDetail;
                popup.card = callerCardFor(*customer, m_bands, m_session);
            }
            if (m_pos->callPrintOn())
                m_pos->CallMemberPrint();
        }
    }
    // An event such as "A-" has an empty caller number, so no pop-up is shown even though the form
    // was cleared.
    if (!event.callerNumber.isEmpty())
        emit popupRequested(popup);
}

} // namespace qx::store
