#pragma once
// What a payment's cancellation changes, shared by the sales list (the
// clerk's cancel and the terminal's answer to it) and the order window (an
// approval it could not settle and sent back to the terminal).
#include <QString>

#include <optional>

namespace qx::pos {

class TmsDB;
struct TerminalResult;

enum class CancelOutcome { Cancelled, AlreadyCancelled, Failed };

// The sale marked cancelled (part `seq` with `price`), its lines set to
// status 2 with their dishes settled, and the points it moved moved back,
// together or not at all. A sale already cancelled is left as it
// is, so that a cancellation heard twice changes nothing the second time.
CancelOutcome cancelSale(TmsDB &db, const QString &storeId, qint64 saleUid, int seq, qint64 price);

// The newest sale of the store that a terminal answer's card and approval
// number belong to; 0 when none, nothing when the select failed.
std::optional<qint64> saleOfApproval(TmsDB &db, const QString &storeId, const QString &cardNumber,
                                     const QString &approvalNumber);

} // namespace qx::pos
