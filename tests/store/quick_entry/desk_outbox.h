#pragma once
// The desk's outbox of delivery requests for tests: in memory unless a file
// is named, sent through the context's requests (or `requests`), its gates
// the quick entry's own.
#include "core/program_context.h"
#include "orderdesk/outbox_sender.h"
#include "store/quick_entry/store_outbox_gate.h"

struct DeskOutbox {
    DeskOutbox(qx::store::AcceptanceGate &acceptance, qx::ProgramContext &context)
        : DeskOutbox(acceptance, context, context.requests)
    {
    }
    DeskOutbox(qx::store::AcceptanceGate &acceptance, qx::ProgramContext &context, qx::Requests &requests,
               const QString &path = QStringLiteral(":memory:"))
        : box(path)
        , gate(acceptance, context.session)
        , sender(box, requests, gate, context.session.user)
    {
    }
    qx::orderdesk::RequestOutbox box;
    qx::store::StoreOutboxGate gate;
    qx::orderdesk::OutboxSender sender;
};
