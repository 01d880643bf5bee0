#pragma once
// The store's devices and printing options in the point of sale's database
// (`store_set`, one row a store): the settings' "기타 설정" tab reads and
// writes them.
#include "pos/devices/store_device_settings.h"
#include "pos/pos_result.h"

#include <QString>

namespace qx::pos {

class TmsDB;

class DeviceSettingsStore {
public:
    // `storeId` is kept by reference: the session's store at each statement.
    DeviceSettingsStore(TmsDB &db, const QString &storeId);

    // The store's row; no device and no option when it has none yet.
    PosResult<StoreDeviceSettings> load();
    // The store's row written (created the first time). A device not in use
    // keeps no port and no rate.
    PosWrite save(const StoreDeviceSettings &settings);

private:
    TmsDB &m_db;
    const QString &m_storeId;
};

} // namespace qx::pos
