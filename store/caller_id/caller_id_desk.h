#pragma once
#include "caller_id_controller.h"
#include "customer_directory.h"
#include "member_form.h"
#include "tdmcid.h"

#include "pos/devices/pos_devices.h"

#include <QObject>

#include <memory>

namespace qx {
struct DeploymentSettings;
}
namespace qx::pos {
class PosMainController;
class TmsDB;
}

namespace qx::store {

// The store program's caller ID as one piece for the main window: the relay
// client feeding CID_DATA_IN and, once the point of sale is opened, its
// customer lookup over the point-of-sale database and its serial devices
// (the serial caller-ID unit also feeds CID_DATA_IN; the caller ticket goes
// to the terminal's printer). Opened once, they stay for the program's life:
// every window of the point of sale holds the same devices, and an answer
// on its way from the terminal always finds them.
class CallerIdDesk : public QObject {
    Q_OBJECT
public:
    CallerIdDesk(const DeploymentSettings &settings, const TUSER_INFO &session, const QList<ChargeBand> &bands,
                 QObject *parent = nullptr);
    ~CallerIdDesk() override;

    // Connects to the relay (and keeps reconnecting).
    void start();
    // The point of sale is needed: its devices are opened from the store's
    // settings in its own database (whatever its backend) and the customer
    // lookup made over that database. Only the first call opens anything;
    // false when the database cannot be opened.
    bool openPointOfSale(pos::TmsDB &db, pos::SerialLinkFactory openLink, IniFile portNames, const Clock &clock);
    // The point of sale's main window exists: calls fill its customer
    // fields. Needs openPointOfSale first.
    void attachPointOfSale(pos::PosMainController &room);
    // At the program's end.
    void closePointOfSale();

    CallerIdController &controller() { return m_controller; }
    TDMCID &relay() { return m_relay; }
    pos::PosDevices *devices() const { return m_devices.get(); }

signals:
    void popupRequested(const qx::store::CallerPopup &popup);
    void statusMessage(const QString &text);

private:
    const TUSER_INFO &m_session;
    TDMCID m_relay;
    CallerIdController m_controller;
    std::unique_ptr<SqlCustomerDirectory> m_directory;
    std::unique_ptr<pos::PosDevices> m_devices;
    std::unique_ptr<MemberForm> m_memberForm;
};

} // namespace qx::store
