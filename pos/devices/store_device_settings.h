#pragma once
#include <QString>

#include <optional>

class QSqlDatabase;
class QSqlRecord;

namespace qx::pos {

// One device's row values: used or not, its port and rate texts.
struct DevicePort {
    bool used = false;
    QString port;
    QString rate;
    bool operator==(const DevicePort &) const = default;
};

// The store's devices and printing flags (table store_set). A device not in
// use keeps empty port and rate texts.
struct StoreDeviceSettings {
    DevicePort terminal; // port 1: card terminal and receipt printer
    DevicePort callerId; // port 2: serial caller-ID unit
    DevicePort kitchen;  // port 3: kitchen printer
    bool callPrint = false;
    bool autoSms = false;
    bool dualMonitor = false;
    bool operator==(const StoreDeviceSettings &) const = default;

    // The device of port 1, 2 or 3 by index 0, 1 or 2, as the settings list them.
    DevicePort &device(int index) { return index == 0 ? terminal : index == 1 ? callerId : kitchen; }
    const DevicePort &device(int index) const { return index == 0 ? terminal : index == 1 ? callerId : kitchen; }
};

StoreDeviceSettings storeDeviceSettings(const QSqlRecord &storeSetRow);

// The store's row of store_set; nothing when there is none or the select fails.
std::optional<StoreDeviceSettings> loadStoreDeviceSettings(const QSqlDatabase &db, const QString &storeId);

} // namespace qx::pos
