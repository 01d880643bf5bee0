/*
 * Computes a packet's block check byte and renders bytes as hex for the log.
 */
#include "core/packet_bytes.h"

namespace qx {

quint8 make_bcc(QByteArrayView buffer)
{
    quint8 bcc = 0;
    for (char byte : buffer)
        bcc ^= quint8(byte);
    return bcc | 0x20;
}

QString String2Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

} // namespace qx
