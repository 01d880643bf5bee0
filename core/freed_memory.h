#pragma once

namespace qx {

// Board answers are buffers of a few hundred kilobytes to a few megabytes,
// built and freed again for every request (in the middleware) and every
// reload (in the desks). Left to the defaults, glibc maps and unmaps each of
// them (or trims the arena after it) and every answer pays for faulting its
// pages in afresh; this keeps freed memory for the next one.
// Call at the start of a process that moves such answers.
void keepFreedAnswerMemory();

} // namespace qx
