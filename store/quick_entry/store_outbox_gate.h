#pragma once
#include "core/session.h"
#include "orderdesk/outbox_sender.h"
#include "store/business_checks.h"

namespace qx::store {

// The store's gates as the outbox asks them when a waiting request finally
// goes: delivery service allowed, then the acceptance gate of the main window.
class StoreOutboxGate : public orderdesk::OutboxGate {
public:
    StoreOutboxGate(AcceptanceGate &gate, const ProgramSession &session);
    orderdesk::GateVerdict check(const orderdesk::StoreOrderInsert &order) override;

private:
    AcceptanceGate &m_gate;
    const ProgramSession &m_session;
};

} // namespace qx::store
