#pragma once
// What the agency program (QX_ADM) alone sends, for an agency or a head office.
#include "named_statements.h"

namespace qx::statements {

extern const NamedStatement AgencyLogin;
extern const NamedStatement AgencyList;
extern const NamedStatement SectionCodes;
extern const NamedStatement AgencyChangeCheck;
extern const NamedStatement AgencyBoard;
extern const NamedStatement AgencyOperatingHours;
extern const NamedStatement AgencyBalance;
extern const NamedStatement AgencyStoreInformation;
extern const NamedStatement AgencyStoreList;
extern const NamedStatement AgencyStoreLaunchToken;
extern const NamedStatement AgencyRidersOnDuty;
extern const NamedStatement AgencyRidersForAssignment;
extern const NamedStatement ForcedAssignment;
extern const NamedStatement DispatchOnDutyPositions;
extern const NamedStatement RiderOverviewList;
extern const NamedStatement RiderPanelHeader;
extern const NamedStatement RiderPanelOrders;
extern const NamedStatement RiderSearch;     // conditions: the keyword's match
extern const NamedStatement RiderPositions;  // conditions: a staff number or name pattern
extern const NamedStatement RiderComplaints; // conditions: a rider ID, a rider name
extern const NamedStatement RiderComplaintInsert;
extern const NamedStatement RiderComplaintDelete;

std::span<const NamedStatement *const> agencyStatements();

} // namespace qx::statements
