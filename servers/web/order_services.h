#pragma once
// The order services the agency program posts to: completion, cancellation
// of a finished order, and the state change of a waiting order. Each one
// names an existing order and a move the order rules allow; anything else is
// refused with a 4xx answer and leaves the row untouched, as is an order of
// an agency outside the caller's reach.
#include "servers/web/access_guard.h"
#include "servers/web/reply.h"
#include "servers/web/web_db.h"

namespace qx::web {

// "/orders_query.php": mode=app_call_ok, uid, call_process=8.
Reply completeOrder(WebDb &db, const Params &form, const SessionIdentity &who);
// "/orders_query_cancel.php": mode=cancel, uid.
Reply cancelFinishedOrder(WebDb &db, const Params &form, const SessionIdentity &who);
// "/orders_query_state.php": mode=app_call_ok, uid, call_process.
Reply changeWaitingOrderState(WebDb &db, const Params &form, const SessionIdentity &who);

} // namespace qx::web
