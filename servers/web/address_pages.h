#pragma once
// The pages that hand a chosen address back to the programs through the
// document title: the postcode search pages ("addr" + address [+ "," +
// detail]) and the offline map ("lat|lng@road address@lot address").
#include "servers/web/address_book.h"
#include "servers/web/reply.h"

namespace qx::web {

// "/pos/daumzipcode.php" (q) and "/pos/daumzipcode_delivery.php" (schAddr, q).
Reply postcodePage(const AddressBook &book, const QString &path, const Params &query);
// "/map/map_app.html?gps=lat,lng".
Reply mapPage(const AddressBook &book, const Params &query);

} // namespace qx::web
