#pragma once
// The settings' "기타 설정" tab without widgets: the attached devices and
// the three options, read each time the tab opens.
#include "core/session.h"
#include "pos/device_settings_store.h"
#include "pos/pos_notice.h"

namespace qx::pos {

class TmsDB;

class DeviceSetController : public NoticeSource {
    Q_OBJECT
public:
    DeviceSetController(const TUSER_INFO &session, TmsDB &db, QObject *parent = nullptr);

    void loadStoreSet();
    const StoreDeviceSettings &storeSet() const { return m_storeSet; }
    void setStoreSet(const StoreDeviceSettings &set) { m_storeSet = set; }
    void saveStoreSet();

signals:
    void storeSetChanged();

private:
    DeviceSettingsStore m_store;
    StoreDeviceSettings m_storeSet;
};

} // namespace qx::pos
