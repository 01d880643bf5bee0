#pragma once
// The desk's outbox of delivery requests for tests: in memory unless a file
// is named, sent through `requests`, its gates the quick entry's own.
#include "core/requests.h"
#include "core/session.h"
#include "orderdesk/outbox_sender.h"
#include "store/quick_entry/store_outbox_gate.h"

struct DeskOutbox {
    explicit DeskOutbox(qx::store::AcceptanceGate &acceptance, qx::Requests &requests = qx::programRequests(),
                        const QString &path = QStringLiteral(":memory:"))
        : box(path)
        , gate(acceptance, qx::GT_USERIF)
        , sender(box, requests, gate, qx::GT_USERIF)
    {
    }
    qx::orderdesk::RequestOutbox box;
    qx::store::StoreOutboxGate gate;
    qx::orderdesk::OutboxSender sender;
};
