#include "caller_id_desk.h"

#include "core/log.h"
#include "core/session.h"
#include "core/settings.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace qx::store {

CallerIdDesk::CallerIdDesk(const DeploymentSettings &settings, const TUSER_INFO &session, const TCHARGE &bands,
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

bool CallerIdDesk::openPointOfSale(const QString &databasePath, pos::SerialLinkFactory openLink, IniFile portNames,
                                   const Clock &clock)
{
    closePointOfSale();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), PosConnectionName);
    db.setDatabaseName(databasePath);
    if (!db.open()) {
        Log(QStringLiteral("[CallerIdDesk.openPointOfSale] ") + db.lastError().text());
        return false;
    }
    m_devices = std::make_unique<pos::PosDevices>(std::move(openLink), std::move(portNames), clock);
    connect(m_devices.get(), &pos::PosDevices::callerIdReceived, &m_controller, &CallerIdController::CID_DATA_IN);
    connect(m_devices.get(), &pos::PosDevices::statusMessage, this, &CallerIdDesk::statusMessage);
    if (const auto settings = pos::loadStoreDeviceSettings(db, m_session.StoreID))
        m_devices->LoadStoreSet(*settings);
    m_directory = std::make_unique<SqlCustomerDirectory>(PosConnectionName, m_session.StoreID);
    m_memberForm = std::make_unique<MemberForm>(*m_directory, m_devices.get());
    connect(m_memberForm.get(), &MemberForm::DeliveryRequest, this, &CallerIdDesk::DeliveryRequest);
    m_controller.setPointOfSale(m_memberForm.get());
    return true;
}

void CallerIdDesk::closePointOfSale()
{
    m_controller.setPointOfSale(nullptr);
    m_memberForm.reset();
    m_directory.reset();
    m_devices.reset();
    if (QSqlDatabase::contains(PosConnectionName)) {
        QSqlDatabase::database(PosConnectionName, false).close();
        QSqlDatabase::removeDatabase(PosConnectionName);
    }
}

} // namespace qx::store
