#pragma once
// What a statement on the point of sale's database gave back: the client's
// answer (core/answer.h). A failure is refused with the driver's reason; the
// reason is for the log, the person reads a sentence of the controller's
// (see NoticeSource::failed).
#include "core/answer.h"

namespace qx::pos {

template <typename T>
using PosResult = qx::Answer<T>;
using qx::Done;
using PosWrite = qx::StatementOutcome;
using qx::written;

} // namespace qx::pos
