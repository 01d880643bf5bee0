#pragma once
#include "core/wire_frame.h"
#include <QByteArray>
#include <QByteArrayView>

namespace qx::mw {

// One frame on the wire: SOH, 4-byte code, NUL, SOH, 6-digit body length,
// STX, UTF-8 body, ETX.
inline constexpr char kSoh = wire::SOH;
inline constexpr char kStx = wire::STX;
inline constexpr char kEtx = wire::ETX;
inline constexpr qsizetype kHeaderSize = wire::HeaderSize;
inline constexpr qsizetype kMaxBodySize = wire::MaxBodySize;
inline constexpr qsizetype kMaxFrameSize = kHeaderSize + kMaxBodySize + 1;

inline constexpr QByteArrayView kRequestCode = "0000";
inline constexpr QByteArrayView kPingCode = "9999";

enum class FrameError {
    None,
    BadStartByte,   // the first byte is not SOH
    BadSeparator,   // bytes 5, 6 or 13 are not NUL, SOH, STX
    BadLength,      // the length field is not six ASCII digits
    LengthMismatch, // ETX is not where the length field puts it
    UnknownCode,    // a well-formed frame whose code is neither request nor ping
    InvalidUtf8,    // a well-formed frame whose body is not UTF-8
};

// A framing fault that leaves the stream position unknown: the connection
// cannot be trusted any further.
bool isFatal(FrameError error);
const char *describe(FrameError error);

struct DecodedFrame {
    enum class Status { NeedMore, Frame, Invalid };
    Status status = Status::NeedMore;
    FrameError error = FrameError::None;
    // Bytes of the input this frame occupies; 0 for NeedMore and fatal errors.
    qsizetype consumed = 0;
    QByteArrayView code; // views into the decoded input
    QByteArrayView body;
    // NeedMore: body bytes already searched for ETX; pass it back with the
    // grown input so that only the new bytes are searched.
    qsizetype scannedBody = 0;

    bool isPing() const { return code == kPingCode; }
};

// Decodes the frame at the start of `input`. Header bytes are checked as soon
// as they arrive, so garbage is refused before the declared length is read,
// and an ETX inside the declared body (which no valid body contains) exposes a
// length that claims more than was sent. A caller never needs to hold more
// than kMaxFrameSize bytes to get a decision. `scannedBody` is what an earlier
// NeedMore on the same frame reported.
DecodedFrame decodeFrame(QByteArrayView input, qsizetype scannedBody = 0);

// Builds a frame. The body must be at most kMaxBodySize bytes and free of ETX;
// the answer builder guarantees both.
QByteArray encodeFrame(QByteArrayView code, QByteArrayView body);

} // namespace qx::mw
