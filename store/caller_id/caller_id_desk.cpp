/*
 * Wires the caller-ID pieces together. Relay lines go straight to the controller. Opening the
 * point of sale adds its serial devices as a second event source, plus a customer directory over
 * its database. Attaching the main window then lets calls fill its fields, so openPointOfSale must
 * come before attachPointOfSale.
 */
#include "caller_id_desk.h"

#include "core/log.h"
#include "core/session.h"
#include "core/settings.h"
#include "pos/pos_database.h"
#include "pos/room/pos_main_controller.h"

namespace qx::store {

CallerIdDesk::CallerIdDesk(const DeploymentSettings &settings, const TUSER_INFO &session, const QList<ChargeBand> &bands,
                           QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_relay(settings.callerIdHost, settings.callerIdPort)
    , m_controller(session, bands)
{
    connect(&m_relay, &TDMCID::lineReceived, &m_controller, &CallerIdController::CID_DATA_IN);
    connect(&m_controller, &CallerIdController::popupRequested, this, &CallerIdDesk::popupRequested);
}

CallerIdDesk::~CallerIdDesk()
{
    closePointOfSale();
}

void CallerIdDesk::start()
{
    m_relay.DataModuleCreate();
}

bool CallerIdDesk::openPointOfSale(pos::TmsDB &db, pos::SerialLinkFactory openLink, IniFile portNames,
                                   const Clock &clock)
{
    // A second call returns true without reopening anything, so the existing devices and their
    // connections are kept.
    if (m_devices)
        return true;
    if (!db.DBConnect()) {
        Log(QStringLiteral("[CallerIdDesk.openPointOfSale] ") + db.lastError());
        return false;
    }
    m_devices = std::make_unique<pos::PosDevices>(std::move(openLink), std::move(portNames), clock);
    connect(m_devices.get(), &pos::PosDevices::callerIdReceived, &m_controller, &CallerIdController::CID_DATA_IN);
    connect(m_devices.get(), &pos::PosDevices::statusMessage, this, &CallerIdDesk::statusMessage);
    if (const auto settings = pos::loadStoreDeviceSettings(db.connection(), m_session.StoreID))
        m_devices->LoadStoreSet(*settings);
    m_directory = std::make_unique<SqlCustomerDirectory>(db.connection().connectionName(), m_session.StoreID);
    return true;
}

void CallerIdDesk::attachPointOfSale(pos::PosMainController &room)
{
    // This does nothing before a successful openPointOfSale, because the directory it needs is
    // made there.
    if (!m_directory)
        return;
    m_memberForm = std::make_unique<MemberForm>(*m_directory, m_devices.get(), room);
    m_controller.setPointOfSale(m_memberForm.get());
    // The form holds a reference to the room, so the controller must drop it as soon as the window
    // goes away.
    connect(&room, &QObject::destroyed, this, [this] {
        m_controller.setPointOfSale(nullptr);
        m_memberForm.reset();
    });
}

void CallerIdDesk::closePointOfSale()
{
    // The controller is detached first so no event reaches a form whose directory or devices are
    // gone. The form is released before the things it refers to.
    m_controller.setPointOfSale(nullptr);
    m_memberForm.reset();
    m_directory.reset();
    m_devices.reset();
}

} // namespace qx::store
