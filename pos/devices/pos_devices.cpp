/*
 * Drives the point of sale's three serial devices. It opens one link per device from the store
 * settings, writes requests and printouts, and turns bytes received into signals. Terminal bytes
 * pass through a framer that checks the BCC and caller-ID bytes through one that does not; each
 * packet is then decoded and reported. Only the terminal and caller-ID links are connected for
 * reading. The print methods check the settings stored by LoadStoreSet, so it has to run before
 * them.
 */
#include "pos_devices.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/code_page.h"
#include "core/packet_bytes.h"
#include "port_names.h"

namespace qx::pos {

namespace {

QString deviceName(PosDevices::Device device)
{
    switch (device) {
    case PosDevices::Device::Terminal:
        return QStringLiteral("카드단말기");
    case PosDevices::Device::CallerId:
        return QStringLiteral("발신자표시기");
    case PosDevices::Device::Kitchen:
        return QStringLiteral("주방프린터");
    }
    return {};
}

// The enum order Terminal, CallerId, Kitchen maps to slots 0, 1 and 2 of m_links.
std::size_t index(PosDevices::Device device)
{
    return std::size_t(device);
}

} // namespace

PosDevices::PosDevices(SerialLinkFactory openLink, IniFile portNames, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_openLink(std::move(openLink))
    , m_portNames(std::move(portNames))
    , m_clock(clock)
{
    // Registers TerminalResult so it can travel through queued signal connections.
    qRegisterMetaType<TerminalResult>();
}

PosDevices::~PosDevices() = default;

void PosDevices::LoadStoreSet(const StoreDeviceSettings &settings)
{
    m_settings = settings;
    openPort(Device::Terminal, settings.terminal);
    openPort(Device::CallerId, settings.callerId);
    openPort(Device::Kitchen, settings.kitchen);
}

void PosDevices::openPort(Device device, const DevicePort &port)
{
    // Dropping the old link first means reloaded settings close a port even when the device is now
    // unused or fails to open.
    m_links[index(device)].reset();
    if (!port.used || port.port.isEmpty() || port.rate.isEmpty())
        return;
    // A waiter must not believe a payment is on its way through a port that
    // never opened: every failure is said once, here.
    const QString failure = deviceName(device) + QStringLiteral(" 포트(%1)를 열 수 없습니다: %2").arg(port.port);
    bool rateIsNumber = false;
    // The rate must parse as a positive integer once trimmed: " 9600 " passes, "9600bps" does not.
    const int rate = port.rate.trimmed().toInt(&rateIsNumber);
    const QString path = serialDevicePath(port.port, m_portNames);
    if (!rateIsNumber || rate <= 0 || path.isEmpty()) {
        emit statusMessage(failure.arg(QStringLiteral("설정 오류")));
        Log(QStringLiteral("[PosDevices.openPort] ") + failure.arg(QStringLiteral("port or rate: ") + port.rate));
        return;
    }
    std::unique_ptr<SerialLink> link = m_openLink();
    // On failure the new link is dropped at return, so the slot stays empty and isOpen reports
    // false.
    if (!link->open(path, rate)) {
        emit statusMessage(failure.arg(link->errorString()));
        Log(QStringLiteral("[PosDevices.openPort] ") + failure.arg(path + QStringLiteral(" ") + link->errorString()));
        return;
    }
    // The kitchen link is left unconnected, so anything it sends is not read.
    if (device == Device::Terminal)
        connect(link.get(), &SerialLink::received, this, &PosDevices::terminalBytesReceived);
    else if (device == Device::CallerId)
        connect(link.get(), &SerialLink::received, this, &PosDevices::callerIdBytesReceived);
    m_links[index(device)] = std::move(link);
}

bool PosDevices::isOpen(Device device) const
{
    const auto &link = m_links[index(device)];
    return link && link->isOpen();
}

bool PosDevices::write(Device device, const QByteArray &bytes)
{
    // Short-circuits, so nothing is written to a closed port and the result is false.
    return isOpen(device) && m_links[index(device)]->write(bytes);
}

bool PosDevices::SendSaling(TerminalKind kind, qint64 price)
{
    if (write(Device::Terminal, SaleRequest(kind, price)))
        return true;
    emit statusMessage(QStringLiteral("카드단말기가 연결되어 있지 않아 승인 요청을 보내지 못했습니다."));
    return false;
}

bool PosDevices::SendCancelSaling(TerminalKind kind, const QString &approvalNumber, const QString &approvalDate,
                                  qint64 price, int seq)
{
    // The sequence is stored before the write and kept even when the write fails; sale_seq_no
    // reports it.
    m_saleSeqNo = seq;
    if (write(Device::Terminal, CancelRequest(kind, price, approvalNumber, approvalDate)))
        return true;
    emit statusMessage(QStringLiteral("카드단말기가 연결되어 있지 않아 취소 요청을 보내지 못했습니다."));
    return false;
}

bool PosDevices::CallMemberPrint(const QString &telephone, const QString &address, const QString &addressDetail)
{
    // Printing depends on the terminal's "used" setting as well as on its port being open.
    if (!m_settings.terminal.used)
        return false;
    const QString now = m_clock.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return write(Device::Terminal, printBytes(callerTicketLines(telephone, now, address, addressDetail)));
}

bool PosDevices::CallReceiptPrint(qint64 price, const QString &orderDate, QStringList &mmReceptionContent,
                                  const ReceiptStore &store)
{
    // The list is taken before the check, so the caller's list is emptied even when nothing
    // prints.
    const QStringList content = std::exchange(mmReceptionContent, {});
    if (!m_settings.terminal.used)
        return false;
    return write(Device::Terminal, printBytes(receiptLines(price, orderDate, content, store)));
}

bool PosDevices::printKitchenTicket(const KitchenTicket &ticket)
{
    return m_settings.kitchen.used && write(Device::Kitchen, printBytes(kitchenTicketLines(ticket)));
}

void PosDevices::terminalBytesReceived(const QByteArray &bytes)
{
    // The framer keeps partial packets, so an answer split across reads is handled once its last
    // byte arrives.
    for (const Packet &packet : DataPacket1.feed(bytes))
        DoSomethingWithPacket_SMTR(packet);
}

void PosDevices::callerIdBytesReceived(const QByteArray &bytes)
{
    for (const Packet &packet : DataPacket2.feed(bytes))
        DoSomethingWithPacket_CALLSTAR(packet);
}

void PosDevices::acknowledge()
{
    // Three ACK bytes in a row.
    write(Device::Terminal, QByteArray(3, ACK));
}

void PosDevices::DoSomethingWithPacket_SMTR(const Packet &packet)
{
    const QString text = fromCodePage(packet.body);
    if (!packet.checkValid) {
        // A damaged answer is neither acted on nor acknowledged (a terminal
        // that repeats unacknowledged answers sends it again); an approval is
        // never read from bad bytes.
        Log(QStringLiteral("[PosDevices.SMTR] BCC mismatch, answer ignored: ") + String2Hex(packet.body));
        emit statusMessage(QStringLiteral("카드단말기 응답이 손상되어 무시했습니다. 단말기에서 결과를 확인하십시오."));
        return;
    }
    const TerminalAnswer answer = readTerminalAnswer(text);
    // Ignored answers are not acknowledged. Every other answer is acknowledged before any signal
    // is emitted.
    if (answer.kind == AnswerKind::Ignored)
        return;
    acknowledge();
    switch (answer.kind) {
    case AnswerKind::Approval:
        emit OrderBuyEndProcess(answer.result.flag, answer.result);
        emit statusMessage(answer.result.amount + QStringLiteral("원이 승인 처리되었습니다."));
        break;
    case AnswerKind::Cancellation:
        emit OrderBuyCancel(answer.result);
        emit statusMessage(answer.result.amount + QStringLiteral("원이 승인 취소되었습니다."));
        break;
    case AnswerKind::Other:
        acknowledge();
        emit requestRefused();
        break;
    case AnswerKind::Ignored:
        break;
    }
}

void PosDevices::DoSomethingWithPacket_CALLSTAR(const Packet &packet)
{
    QString text = fromCodePage(packet.body);
    // Removes every STX in the text, not only a leading one, before trimming.
    text.remove(QLatin1Char(STX));
    emit callerIdReceived(text.trimmed());
}

} // namespace qx::pos
