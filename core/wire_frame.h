#pragma once
// The frame both sides of the middleware link write: SOH, four-byte message
// code, NUL, SOH, six-digit body length in bytes, STX, body, ETX. Header-only
// so that the servers and their fuzzers use it without the client core.
#include <QByteArray>
#include <QByteArrayView>

namespace qx::wire {

inline constexpr char SOH = 0x01;
inline constexpr char STX = 0x02;
inline constexpr char ETX = 0x03;
inline constexpr int HeaderSize = 14;
inline constexpr int LengthDigits = 6;
inline constexpr qsizetype MaxBodySize = 999999;

inline QByteArray frameBytes(QByteArrayView code, QByteArrayView body)
{
    QByteArray frame;
    frame.reserve(HeaderSize + body.size() + 1);
    frame.append(SOH);
    frame.append(code);
    frame.append('\0');
    frame.append(SOH);
    frame.append(QByteArray::number(body.size()).rightJustified(LengthDigits, '0'));
    frame.append(STX);
    frame.append(body);
    frame.append(ETX);
    return frame;
}

} // namespace qx::wire
