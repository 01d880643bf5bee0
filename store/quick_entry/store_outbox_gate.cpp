/*
 * Decides whether a waiting store order may go now. A session without delivery requests is refused
 * outright; otherwise the acceptance gate's answer for the customer address becomes Go, Unanswered
 * or Refused.
 */
#include "store_outbox_gate.h"

#include "core/session.h"

namespace qx::store {

StoreOutboxGate::StoreOutboxGate(AcceptanceGate &gate, const ProgramSession &session)
    : m_gate(gate)
    , m_session(session)
{
}

orderdesk::GateVerdict StoreOutboxGate::check(const orderdesk::StoreOrderInsert &order)
{
    using orderdesk::GateVerdict;
    if (!m_session.deliveryRequestsAllowed)
        return {GateVerdict::Refused, QStringLiteral("배달대행 사용자가 아닙니다..")};
    const GateRefusal refusal = m_gate.checkAcceptance(order.arriveCustomAddr);
    switch (refusal) {
    case GateRefusal::None:
        return {GateVerdict::Go, {}};
    case GateRefusal::Unanswered:
        return {GateVerdict::Unanswered, {}};
    // Every other refusal is Refused, with a message built by BusinessChecks for the session's
    // user.
    default:
        return {GateVerdict::Refused, BusinessChecks::refusalMessage(refusal, m_session.user)};
    }
}

} // namespace qx::store
