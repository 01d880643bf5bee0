#pragma once
#include "message_box.h"
#include "settings.h"

#include <QTimer>

namespace qx {

// Finding a window by its title and asking it to close.
class WindowCloser {
public:
    virtual ~WindowCloser() = default;
    // Asks a visible top-level window with this title to close; false when
    // there is none.
    virtual bool closeTopLevelWindow(const QString &title) = 0;
    // Closes the program's own open message box with this caption; false
    // when there is none.
    virtual bool closeMessageBox(const QString &caption) = 0;
};

// The main window's box-close timer (`tm_box_close`). Its QTimer calls
// tick(); tests call tick() themselves.
class BoxCloseTimerBase : public BoxCloseTimer {
public:
    explicit BoxCloseTimerBase(WindowCloser &closer);
    virtual void tick() = 0;
    bool isActive() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }

protected:
    WindowCloser &m_closer;
    QTimer m_timer;
};

// Store program: an information box starts a 1500 ms timer that waits for
// the window titled "DEVAD" and closes it once it shows up.
class StoreBoxCloseTimer final : public BoxCloseTimerBase {
public:
    static constexpr int IntervalMs = 1500;
    static inline const QString WindowTitle = QStringLiteral("DEVAD");

    using BoxCloseTimerBase::BoxCloseTimerBase;
    void arm(MessageKind kind) override;
    void tick() override;
};

// Agency program: with "GER"/"Message_Close" = "1", information boxes close
// by themselves after "GER"/"Time_Close" seconds. Read at every arm, so an
// edited settings file takes effect without a restart.
class AgencyBoxCloseTimer final : public BoxCloseTimerBase {
public:
    AgencyBoxCloseTimer(WindowCloser &closer, const IniFile &settings);
    void arm(MessageKind kind) override;
    void tick() override;

    // Time_Close seconds x 1000, rounded; 0 when closing is off, the text is
    // not a number or not positive.
    static int closeIntervalMs(const IniFile &settings);

private:
    const IniFile &m_settings;
};

} // namespace qx
