/*
 * Splits a byte stream into frames and builds outgoing ones. decodeFrame checks header bytes as
 * they arrive, reads the six-digit length and searches only newly arrived body bytes for a stray
 * ETX. It returns NeedMore, Frame or Invalid, and isFatal tells the caller whether an Invalid
 * frame still has a known end that can be skipped. encodeFrame asserts its preconditions in debug
 * builds only and leaves the byte layout to the wire helper.
 */
#include "frame_codec.h"

#include "core/wire_frame.h"

#include <QStringDecoder>

namespace qx::mw {
namespace {

// Header positions: the code sits in bytes 1..4 and the length digits in bytes 7..12.
constexpr qsizetype kCodeOffset = 1;
constexpr qsizetype kCodeSize = 4;
constexpr qsizetype kLengthOffset = 7;
constexpr qsizetype kLengthSize = 6;

struct FixedByte {
    qsizetype offset;
    char value;
};
// Fixed bytes by position: NUL at 5, SOH at 6, STX at 13.
constexpr FixedByte kSeparators[] = {{5, 0x00}, {6, kSoh}, {13, kStx}};

DecodedFrame fatal(FrameError error)
{
    DecodedFrame frame;
    frame.status = DecodedFrame::Status::Invalid;
    frame.error = error;
    return frame;
}

// Checks the header bytes present so far; None while they are acceptable.
FrameError checkHeaderPrefix(QByteArrayView input)
{
    if (input.isEmpty())
        return FrameError::None;
    if (input[0] != kSoh)
        return FrameError::BadStartByte;
    for (const FixedByte &sep : kSeparators) {
        // Only positions already received are compared, so a partial header fails as soon as one
        // wrong byte shows up.
        if (input.size() > sep.offset && input[sep.offset] != sep.value)
            return FrameError::BadSeparator;
    }
    const qsizetype lengthEnd = qMin(input.size(), kLengthOffset + kLengthSize);
    for (qsizetype i = kLengthOffset; i < lengthEnd; ++i) {
        if (input[i] < '0' || input[i] > '9')
            return FrameError::BadLength;
    }
    return FrameError::None;
}

qsizetype declaredLength(QByteArrayView header)
{
    qsizetype length = 0;
    // checkHeaderPrefix has already checked every digit, so "000120" yields 120, and the largest
    // possible value is 999999.
    for (char digit : header.sliced(kLengthOffset, kLengthSize))
        length = length * 10 + (digit - '0');
    return length;
}

bool isValidUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    Q_UNUSED(decoded);
    return !decoder.hasError();
}

} // namespace

bool isFatal(FrameError error)
{
    switch (error) {
    case FrameError::BadStartByte:
    case FrameError::BadSeparator:
    case FrameError::BadLength:
    case FrameError::LengthMismatch:
        return true;
    case FrameError::None:
    case FrameError::UnknownCode:
    case FrameError::InvalidUtf8:
        return false;
    }
    // Reached only for a value outside the enumeration, which is treated as fatal.
    return true;
}

const char *describe(FrameError error)
{
    switch (error) {
    case FrameError::None: return "no error";
    case FrameError::BadStartByte: return "frame does not start with SOH";
    case FrameError::BadSeparator: return "frame header separators are wrong";
    case FrameError::BadLength: return "frame length is not six digits";
    case FrameError::LengthMismatch: return "frame length does not match its body";
    case FrameError::UnknownCode: return "unknown message code";
    case FrameError::InvalidUtf8: return "frame body is not valid UTF-8";
    }
    return "unknown frame error";
}

DecodedFrame decodeFrame(QByteArrayView input, qsizetype scannedBody)
{
    if (const FrameError headerError = checkHeaderPrefix(input); headerError != FrameError::None)
        return fatal(headerError);
    if (input.size() < kHeaderSize)
        return {};

    const qsizetype bodyLength = declaredLength(input);
    const qsizetype available = qMin(input.size() - kHeaderSize, bodyLength);
    // Clamped so that a stale or oversized count from the caller cannot slice outside the body
    // bytes available.
    const qsizetype from = qBound(qsizetype(0), scannedBody, available);
    // Only body bytes not searched before are scanned. An ETX there means the declared length
    // claims more than was sent, so the frame fails at once instead of waiting for bytes that may
    // never come.
    if (input.sliced(kHeaderSize + from, available - from).contains(kEtx))
        return fatal(FrameError::LengthMismatch);
    // Header, body and trailing ETX: a body length of 120 needs kHeaderSize + 121 bytes.
    const qsizetype frameSize = kHeaderSize + bodyLength + 1;
    if (input.size() < frameSize) {
        DecodedFrame waiting;
        waiting.scannedBody = available;
        return waiting;
    }
    if (input[frameSize - 1] != kEtx)
        return fatal(FrameError::LengthMismatch);

    DecodedFrame frame;
    frame.status = DecodedFrame::Status::Frame;
    frame.consumed = frameSize;
    frame.code = input.sliced(kCodeOffset, kCodeSize);
    frame.body = input.sliced(kHeaderSize, bodyLength);
    // consumed is set before these checks, so the caller can drop a frame with an unknown code or
    // a non-UTF-8 body and keep reading the stream.
    if (frame.code != kRequestCode && frame.code != kPingCode)
        frame.error = FrameError::UnknownCode;
    else if (!isValidUtf8(frame.body))
        frame.error = FrameError::InvalidUtf8;
    if (frame.error != FrameError::None)
        frame.status = DecodedFrame::Status::Invalid;
    return frame;
}

QByteArray encodeFrame(QByteArrayView code, QByteArrayView body)
{
    Q_ASSERT(code.size() == kCodeSize);
    Q_ASSERT(body.size() <= kMaxBodySize && !body.contains(kEtx));
    return wire::frameBytes(code, body);
}

} // namespace qx::mw
