#pragma once
#include "packet_framer.h"
#include "printouts.h"
#include "serial_link.h"
#include "store_device_settings.h"
#include "terminal_messages.h"

#include "core/settings.h"

#include <QObject>

#include <array>
#include <memory>
#include <utility>

namespace qx {
class Clock;
}

namespace qx::pos {

// The point of sale's three serial devices: port 1 the card terminal that
// also prints, port 2 the serial caller-ID unit, port 3 the kitchen printer.
// The order window and the sales list call the requests and prints; what the
// devices report comes back as signals, which the point of sale's windows
// connect to (OrderBuyEndProcess to the order window, OrderBuyCancel to the
// main window, callerIdReceived to the store main window's CID_DATA_IN).
class PosDevices : public QObject {
    Q_OBJECT
public:
    enum class Device { Terminal, CallerId, Kitchen };

    // `portNames` maps "COMn" to device paths (section "Serial").
    PosDevices(SerialLinkFactory openLink, IniFile portNames, const Clock &clock, QObject *parent = nullptr);
    ~PosDevices() override;

    // Takes the store's settings and opens the ports of the devices in use.
    // A port that cannot be opened stays closed and the status says so, once.
    void LoadStoreSet(const StoreDeviceSettings &settings);
    const StoreDeviceSettings &settings() const { return m_settings; }
    bool isOpen(Device device) const;

    // Card ("01") or cash-receipt ("02") sale and cancellation on the
    // terminal; fire and forget, the answer comes as a signal. False, with a
    // status message, when the terminal's port is not open.
    bool SendSaling(TerminalKind kind, qint64 price);
    // `seq` 1 cancels the first part of a payment, 2 the second.
    bool SendCancelSaling(TerminalKind kind, const QString &approvalNumber, const QString &approvalDate, qint64 price,
                          int seq);
    int sale_seq_no() const { return m_saleSeqNo; }

    // Caller ticket and customer receipt through the terminal's printer, when
    // the terminal is in use and its port is open; true when written.
    bool CallMemberPrint(const QString &telephone, const QString &address, const QString &addressDetail);
    // Empties `mmReceptionContent` (the order's item lines) in every case.
    bool CallReceiptPrint(qint64 price, const QString &orderDate, QStringList &mmReceptionContent,
                          const ReceiptStore &store);
    // Kitchen ticket on port 3, when the kitchen printer is in use and open.
    bool printKitchenTicket(const KitchenTicket &ticket);

    // Bytes as the ports deliver them (their links call these).
    void terminalBytesReceived(const QByteArray &bytes);
    void callerIdBytesReceived(const QByteArray &bytes);

signals:
    void OrderBuyEndProcess(int flag, const qx::pos::TerminalResult &result);
    void OrderBuyCancel(const qx::pos::TerminalResult &result);
    // The terminal answered a request with neither an approval nor a
    // cancellation (a refusal such as "0109").
    void requestRefused();
    void callerIdReceived(const QString &text);
    void statusMessage(const QString &text);

private:
    void openPort(Device device, const DevicePort &port);
    bool write(Device device, const QByteArray &bytes);
    void DoSomethingWithPacket_SMTR(const Packet &packet);
    void DoSomethingWithPacket_CALLSTAR(const Packet &packet);
    void acknowledge();

    SerialLinkFactory m_openLink;
    IniFile m_portNames;
    const Clock &m_clock;
    StoreDeviceSettings m_settings;
    std::array<std::unique_ptr<SerialLink>, 3> m_links;
    PacketFramer DataPacket1{PacketFramer::Check::BccAfterEtx};
    PacketFramer DataPacket2;
    int m_saleSeqNo = 1;
};

} // namespace qx::pos
