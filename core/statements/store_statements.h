/*
 * Declares the store program's statements, defined constexpr in store_statements.cpp, and the span
 * of them that all() joins with the other roles' lists.
 */
#pragma once
// What the store program (QX_Shop) alone sends.
#include "named_statements.h"

namespace qx::statements {

extern const NamedStatement StoreLogin;
extern const NamedStatement StoreAlliedAgencies;
extern const NamedStatement StoreFavouriteDestinations;
extern const NamedStatement StoreFeeBands;
extern const NamedStatement StoreDeliveryAreas;
extern const NamedStatement ProvinceDistricts;      // "FROM %s": the province's VW_ZIPCODE_<code>
extern const NamedStatement DistrictNeighbourhoods; // the same view
extern const NamedStatement StoreChangeCheck;
// Placeholders: the store id, then the first and last WDATE of the range.
extern const NamedStatement StoreBoard;
extern const NamedStatement StoreAgencyHours;
// Placeholders: the month twice, for live and archived orders, then the store id.
extern const NamedStatement StoreCallCount;
extern const NamedStatement StoreCharge;
extern const NamedStatement AgencyWaitingCalls;
extern const NamedStatement StoreSurcharges;
extern const NamedStatement StoreDuplicateOrder;
extern const NamedStatement StoreLastUngroupedOrder;
extern const NamedStatement StoreOrderInsert;
extern const NamedStatement StoreOrderByRequestKey;
extern const NamedStatement StoreOrderCancel;
extern const NamedStatement StoreCashSettlement;

// Listed in the order of the declarations above.
std::span<const NamedStatement *const> storeStatements();

} // namespace qx::statements
