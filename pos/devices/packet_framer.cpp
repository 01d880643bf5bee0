/*
 * Cuts serial bytes into packets at each ETX, keeping unfinished bytes between calls. It checks
 * the byte that follows ETX against the computed BCC when the framer requires one.
 */
#include "packet_framer.h"

#include "core/packet_bytes.h"

namespace qx::pos {

char packetBcc(QByteArrayView bodyWithoutEtx)
{
    // lastIndexOf gives -1 when there is no STX, so the slice then starts at 0 and the whole body
    // is checked.
    const qsizetype stx = bodyWithoutEtx.lastIndexOf(STX);
    QByteArray checked = bodyWithoutEtx.sliced(stx + 1).toByteArray();
    checked.append(ETX);
    return char(make_bcc(checked));
}

QList<Packet> PacketFramer::feed(QByteArrayView bytes)
{
    QList<Packet> packets;
    for (char byte : bytes) {
        // This flag and the buffer persist across feed calls, so a check byte that arrives in the
        // next read still completes its packet.
        if (m_awaitingCheck) {
            m_awaitingCheck = false;
            packets.append({m_buffer, byte == packetBcc(m_buffer)});
            m_buffer.clear();
        } else if (byte != ETX) {
            m_buffer.append(byte);
        } else if (m_check == Check::BccAfterEtx) {
            m_awaitingCheck = true;
        } else {
            packets.append({m_buffer, true});
            m_buffer.clear();
        }
    }
    return packets;
}

} // namespace qx::pos
