#pragma once
#include "core/login.h"
#include "core/notice.h"
#include "core/program_context.h"

#include <QStringList>
#include <functional>

namespace qx::statements {
struct NamedStatement;
}

namespace qx {

// What differs between the programs' start; the sequence itself is shared.
struct StartHooks {
    Program program = Program::Store;
    // The installed updater a delivered "Updater" replaces.
    QString installedUpdater;
    // The middleware port of this start, one of the eight drawn at random
    // (every middleware listens on all eight).
    std::function<QString()> serverPort;
    // What the login asks of the main window.
    LoginHooks login;
    // The login statement a refused or ending session renews itself with.
    const statements::NamedStatement *renewalLogin = nullptr;
};

// The start both programs share, in order: paths → settings → templates →
// server address → user settings → login → start-up load. `main` builds
// the context with its paths and settings file, then runs the steps:
// prepareFiles(), then logIn() with the program's login window, then the
// start-up load through the program's window. It tells a missing templates
// file and everything its login tells through `notice`.
class StartSequence : public NoticeSource {
    Q_OBJECT
public:
    StartSequence(ProgramContext &context, StartHooks hooks);

    // The log folders and the run's log file, then a delivered updater.
    void prepareFiles();
    // Templates, server address, user settings, the login preset from the
    // first argument ("id,pw"), then the login (`showLoginWindow` when the
    // preset is missing or fails). True when the program may go on. A
    // session that ends later renews itself; when that fails,
    // `askPersonAgain` (the login window with the ID filled in) runs.
    bool logIn(const QStringList &arguments, const std::function<void(LoginController &)> &showLoginWindow,
               const std::function<bool(LoginController &)> &askPersonAgain);
    // The start-up load's job: what it loads from and where the lists go.
    StartupLoadJob startupLoad();

    LoginController &login() { return m_login; }
    // The login window was left with exit: the program ends.
    bool exitRequested() const { return m_login.exitRequested(); }

private:
    void readTemplates();
    void setServerAddress();
    void readUserSettings();

    ProgramContext &m_context;
    StartHooks m_hooks;
    LoginController m_login;
};

} // namespace qx
