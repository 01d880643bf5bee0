/*
 * Keeps the clock that clock() reads, starting with the system clock.
 */
#include "clock.h"

namespace qx {
namespace {
const SystemClock systemClock;
const Clock *current = &systemClock;
} // namespace

const Clock &clock() { return *current; }
void setClock(const Clock *c) { current = c ? c : &systemClock; }

} // namespace qx
