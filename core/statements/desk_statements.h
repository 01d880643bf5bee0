#pragma once
// What both desks, the store program and the agency program, send (the
// riders' service asks the server time too).
#include "named_statements.h"

namespace qx::statements {

extern const NamedStatement ServerTime;
extern const NamedStatement OrderStateCheck;
// A waiting order accepted, an assignment made or undone; rider and times cleared.
extern const NamedStatement OrderStateChange;
// The same change to state 9, which also stamps the cancel and finish times.
extern const NamedStatement OrderStateCancel;

std::span<const NamedStatement *const> deskStatements();

} // namespace qx::statements
