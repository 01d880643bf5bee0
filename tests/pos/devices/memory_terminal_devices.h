#pragma once
// The counter's devices with the card terminal on an in-memory line, at a
// fixed evening of the fake clock: a test feeds the terminal's answers to
// `link` and reads what was sent from it.
#include "memory_serial_link.h"

#include "pos/devices/pos_devices.h"

#include "core/clock.h"
#include "core/settings.h"

#include <memory>

namespace qx::pos::test {

struct MemoryTerminalDevices {
    ManualClock clock{QDateTime(QDate(2026, 12, 13), QTime(18, 0))};
    MemorySerialLink *link = nullptr;
    PosDevices devices{[this] {
                           auto made = std::make_unique<MemorySerialLink>();
                           link = made.get();
                           return made;
                       },
                       IniFile(), clock};

    MemoryTerminalDevices()
    {
        StoreDeviceSettings settings;
        settings.terminal = {true, QStringLiteral("/dev/null"), QStringLiteral("9600")};
        devices.LoadStoreSet(settings);
    }
};

} // namespace qx::pos::test
