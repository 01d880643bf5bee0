#pragma once

namespace qx::mw {

// Board answers are buffers of a few hundred kilobytes, built and freed
// again for every request. Left to the defaults, glibc maps and unmaps each
// of them (or trims the arena after it) and every answer pays for faulting
// its pages in afresh; this keeps freed memory for the next request.
// Call at the start of a server process.
void keepFreedAnswerMemory();

} // namespace qx::mw
