#pragma once
// Bytes of the serial devices' packets.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace qx {

// Exclusive-or of all bytes with bit 0x20 set.
quint8 make_bcc(QByteArrayView buffer);

// Two lower-case hex digits per byte (for the log).
QString String2Hex(const QByteArray &bytes);

} // namespace qx
