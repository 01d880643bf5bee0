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

namespace qx::store {

// The store program's caller ID as one piece for the main window: the relay
// client feeding CID_DATA_IN and, once the point of sale is opened, its
// customer lookup over the point-of-sale database and its serial devices
// (the serial caller-ID unit also feeds CID_DATA_IN; the caller ticket goes
// to the terminal's printer).
class CallerIdDesk : public QObject {
    Q_OBJECT
public:
    static inline const QString PosConnectionName = QStringLiteral("qx_pos_caller_id");

    CallerIdDesk(const DeploymentSettings &settings, const TUSER_INFO &session, const TCHARGE &bands,
                 QObject *parent = nullptr);
    ~CallerIdDesk() override;

    // Connects to the relay (and keeps reconnecting).
    void start();
    // The point of sale is opened: its database at `databasePath` and the
    // ports its store settings name. False when the database cannot be opened.
    bool openPointOfSale(const QString &databasePath, pos::SerialLinkFactory openLink, IniFile portNames,
                         const Clock &clock);
    void closePointOfSale();

    CallerIdController &controller() { return m_controller; }
    TDMCID &relay() { return m_relay; }
    pos::PosDevices *devices() const { return m_devices.get(); }
    MemberForm *memberForm() const { return m_memberForm.get(); }

signals:
    void DeliveryRequest(const QString &text);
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
