#pragma once
// "/local/geo/addr2coord": the geocoding call the store programs make,
// answered from the address table in the XML layout they read
// (/channel/item with newAddress, mainAddress, lat, lng).
#include "servers/web/address_book.h"
#include "servers/web/reply.h"

namespace qx::web {

// Whether the caller's key is the configured one (in constant time).
bool geocodingKeyMatches(const QString &given, const QString &expected);

// apikey must equal `apiKey` (401 otherwise); output must be "xml".
Reply geocodeAddress(const AddressBook &book, const QString &apiKey, const Params &query);

} // namespace qx::web
