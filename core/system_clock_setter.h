#pragma once
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace qx {

class IniFile;

// Sets the computer's clock. The real one needs the right to do so and
// fails quietly without it.
class SystemClockSetter {
public:
    virtual ~SystemClockSetter() = default;
    virtual bool setUtc(const QDateTime &utc) = 0;
};

class PosixClockSetter final : public SystemClockSetter {
public:
    bool setUtc(const QDateTime &utc) override;
};

// For installations (and the demo) where the host clock is not ours to set.
class NoClockSetter final : public SystemClockSetter {
public:
    bool setUtc(const QDateTime &) override { return false; }
};

// "[Clock] SetFromServer=0" keeps the host clock as it is (shared machines,
// the demo); by default the program sets it from the server at start.
std::unique_ptr<SystemClockSetter> configuredClockSetter(const IniFile &settings);

// The server keeps Korean time (UTC+9). The clock takes year, month, day,
// hour and minute of the server time (14 digits) less nine hours, and keeps
// its own seconds and milliseconds. Nothing when the text is not a time.
std::optional<QDateTime> serverAlignedUtc(const QString &serverTime14, const QDateTime &nowUtc);

} // namespace qx
