#pragma once
#include "pos/devices/packet_framer.h"
#include "pos/devices/terminal_messages.h"


#include <QByteArray>

namespace qx::pos::test {

// A card terminal's answer as its port delivers it: `code` "0102" approval
// or "2102" cancellation of `amount` by card, approval number `ok`.
inline QByteArray terminalAnswer(const char *code, qint64 amount, const QByteArray &ok)
{
    const QByteArray f(1, FS);
    const QByteArray body = QByteArray(1, STX) + "0090" + code + f + "01" + f + "4518****1234" + f
        + QByteArray::number(amount) + f + f + f + f + ok + f + "261213" + f + "121530" + f + "000123" + f + "8812345"
        + f + "T0001" + f;
    return body + ETX + packetBcc(body);
}

} // namespace qx::pos::test
