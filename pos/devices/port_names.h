#pragma once
#include <QString>

namespace qx {
class IniFile;
}

namespace qx::pos {

/* The device path of a port as the store settings name it ("3", "COM3",
   "/dev/ttyUSB0"):
   - a path under /dev/ is taken as it is;
   - "COMn" or "n" is looked up in section "Serial" of the settings file
     (key "COMn", e.g. COM3=/dev/ttyUSB0), so that a USB adapter can stand
     in for a numbered port;
   - without that key, COMn is the n-th built-in port, /dev/ttyS(n-1).
   Anything else, or a number below 1, gives an empty path (no port). */
QString serialDevicePath(const QString &port, const IniFile &settings);

} // namespace qx::pos
