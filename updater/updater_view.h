#pragma once
#include <QString>

namespace qx::updater {

// What the update run shows; the window implements it, tests record it.
class UpdaterView {
public:
    virtual ~UpdaterView() = default;
    virtual void setStatus(const QString &text) = 0;   // the status line
    virtual void setProgressWidth(int pixels) = 0;     // the progress bar, 0..300
    virtual void showWaitLine() = 0;                   // makes "Wait..." visible
    virtual void showWindow() = 0;                     // the window is hidden until then
    virtual void setBusyCursor(bool busy) = 0;
    virtual void showMessage(const QString &text) = 0; // a plain message box
    virtual void showAlreadyRunning(const QString &text) = 0; // information box with a single Yes button
    virtual void closeUpdater() = 0;                   // ends the program
};

} // namespace qx::updater
