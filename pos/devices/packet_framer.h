#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace qx::pos {

inline constexpr char STX = 0x02;
inline constexpr char ETX = 0x03;
inline constexpr char ACK = 0x06;
inline constexpr char FS = 0x1C;
inline constexpr char ESC = 0x1B;

// One packet cut from a port's byte stream: everything before its ETX
// (STX included), and whether the check byte after it was right.
struct Packet {
    QByteArray body;
    bool checkValid = true;
    bool operator==(const Packet &) const = default;
};

// Cuts a port's bytes into packets at every ETX, whatever the reads look
// like (two packets in one read, one packet over several reads).
// With a check byte, the byte after each ETX is the packet's BCC: it
// closes the packet and is compared with the exclusive-or of the bytes
// after the packet's last STX through ETX (bit 0x20 set).
class PacketFramer {
public:
    enum class Check { None, BccAfterEtx };
    explicit PacketFramer(Check check = Check::None) : m_check(check) {}

    QList<Packet> feed(QByteArrayView bytes);

private:
    Check m_check;
    QByteArray m_buffer;
    bool m_awaitingCheck = false;
};

// The BCC of a framed message: from the byte after its last STX through ETX.
char packetBcc(QByteArrayView bodyWithoutEtx);

} // namespace qx::pos
