#pragma once
// The management pages the programs open in their web windows: notices,
// settlements, charge requests, tariff, stores, riders, companies and
// destinations, each a Korean HTML table read from the central database for
// the agency or store the query names.
#include "servers/web/access_guard.h"
#include "servers/web/reply.h"
#include "servers/web/web_db.h"

#include <QDate>
#include <QStringList>

namespace qx::web {

// Paths of the pages below, for the router.
QStringList managementPagePaths();

// GET of one of those paths. `today` is the Korean date (the month shown
// by default on settlement pages).
// A page of an owner outside the caller's reach is refused.
Reply managementPage(WebDb &db, const QString &path, const Params &query, const QDate &today,
                     const SessionIdentity &who);

// Paths that take a form post: "/notice_list.php" (a new agency notice) and
// "/money_request_list.php" (a charge request). Answers with a redirect to
// the page on success.
QStringList managementFormPaths();
Reply managementForm(WebDb &db, const QString &path, const Params &form, const SessionIdentity &who);

} // namespace qx::web
