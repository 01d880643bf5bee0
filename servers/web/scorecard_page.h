#pragma once
// The agency's monthly scorecard: per rider and per store the orders,
// cancellations by who cancelled, complaints, average minutes from dispatch
// to finish and late arrivals, with a bar chart and a CSV download.
#include "servers/web/reply.h"
#include "servers/web/web_db.h"

#include <QDate>

namespace qx::web {

inline constexpr const char *kScorecardPath = "/agency_scorecard.php";

// GET "?adm_id=<agency>&month=yyyy-MM[&format=csv]"; the month defaults to
// the one of `today`.
Reply scorecardPage(WebDb &db, const Params &query, const QDate &today);

} // namespace qx::web
