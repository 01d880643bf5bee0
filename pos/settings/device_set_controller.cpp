/*
 * Loads and saves the store's device settings through DeviceSettingsStore, keyed by the session's
 * store ID. The view edits the in-memory copy with setStoreSet and then saves it.
 */
#include "pos/settings/device_set_controller.h"

namespace qx::pos {

DeviceSetController::DeviceSetController(const TUSER_INFO &session, TmsDB &db, QObject *parent)
    : NoticeSource(parent)
    , m_store(db, session.StoreID)
{
}

void DeviceSetController::loadStoreSet()
{
    const PosResult<StoreDeviceSettings> stored = m_store.load();
    if (!stored) {
        failed(QStringLiteral("TfrmPosSet.loadStoreSet"), stored.cause(), ReadFailedText);
        return;
    }
    m_storeSet = *stored;
    emit storeSetChanged();
}

void DeviceSetController::saveStoreSet()
{
    if (const PosWrite saved = m_store.save(m_storeSet); !saved) {
        failed(QStringLiteral("TfrmPosSet.saveStoreSet"), saved.cause(), WriteFailedText);
        return;
    }
    // After a successful save the settings are read back, so storeSetChanged carries what was
    // actually stored.
    loadStoreSet();
    tell(QStringLiteral("설정이 적용되었습니다.\r\n적용을 위해서 프로그램을 재시작 하여 주시기 바랍니다."));
}

} // namespace qx::pos
