#pragma once
#include "core/envelopes.h"
#include "core/notice.h"
#include "core/session.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace qx {

class IniFile;
class Requests;
class Tdm;

// Everything a login reads and fills: the program's session, the requests
// it sends through and the channel behind them. Each program passes the
// parts of its own context; two sessions can live side by side.
struct LoginContext {
    ProgramSession &session;
    Requests &requests;
    Tdm *const &channel; // connected, and reconnected after a failure
};

// What the login asks of the main window. Both are optional.
struct LoginHooks {
    // Store program, after a successful login: load today's operating hours
    // and the call counts (func_OperatingHour, then func_Callcount(StoreID)).
    std::function<void()> loadOperatingState;
    // Agency program: the text for the login-name status pane
    // ("대리점명 : " + agency name).
    std::function<void(const QString &text)> showLoginName;
};

// The result of the login queries. `result` is what func_login returns;
// `closeWindow` tells the login window to close with OK. A store whose
// agency has no charge money or whose contract expired logs in (result
// true) without closing the window: from the window the user can only try
// again or exit, from the command line the program starts with delivery
// requests refused (deliveryRequestsAllowed false). `notices` is what the
// person is told, in order: a server error, a wrong user (error), no charge
// money or an expired contract (information).
struct LoginOutcome {
    bool result = false;
    bool closeWindow = false;
    QList<Notice> notices;
};

// Runs the login queries for the session's ID / PW over its connected
// channel and fills the session.
LoginOutcome func_login(Program program, const LoginContext &context, const LoginHooks &hooks = {});

// Remembered login values: Base64 with "[" as padding instead of "=".
QString encodeRemembered(const QString &value);
QString decodeRemembered(const QString &stored);

// The command-line login: a first argument that, trimmed, splits at "," into
// exactly two parts presets the session's ID and PW; anything else presets
// nothing. Returns whether it preset.
bool presetLoginFromArgument(const QString &argument, TUSER_INFO &user);

// The login window's logic and the start-up login of the main window.
// Settings keys: section "LOGIN", "ID"/"PW" (store) or "ADMINID"/"ADMINPW"
// (agency). It reports every message of the login through `notice`, also
// on the command-line login that opens no window: the main presents them.
class LoginController : public NoticeSource {
    Q_OBJECT
public:
    LoginController(Program program, LoginHooks hooks, IniFile &settings, const LoginContext &context);

    Program program() const { return m_program; }
    const IniFile &settings() const { return m_settings; }

    // The remembered ID and password, decoded (shown when the window opens).
    QString rememberedId() const;
    QString rememberedPassword() const;
    // OK step 1: writes both values as typed (always; there is no opt-out).
    void rememberTyped(const QString &id, const QString &password);
    // OK step 2 of the store: "아이디를 입력하세요" / "비밀번호를 입력하세요"
    // (information) for a value empty after trimming. The agency window words
    // the same check with the shared required-field check.
    bool storeFieldsFilled(const QString &id, const QString &password);
    // OK steps 3-4: presets the session (untrimmed), reconnects, runs
    // func_login. True when the window should close with OK. A failed
    // connect tells "서버접속에 실패했습니다." (information).
    bool logIn(const QString &id, const QString &password);
    // The whole OK of the store window (steps 1-4).
    bool storeOk(const QString &id, const QString &password);

    // Exit (or any other way of leaving the window without a login): the
    // main window's Tag 99, so the program ends.
    void requestExit() { m_exitRequested = true; }
    bool exitRequested() const { return m_exitRequested; }

    // The main window's start-up login (func_Login). With an ID preset from
    // the command line it logs in without the window (OnLogIn); when that
    // login fails, or without a preset, `showLoginWindow` runs the modal
    // login window over this controller. True when the program may go on.
    bool func_Login(const std::function<void()> &showLoginWindow);
    // Connects and runs func_login for the preset ID. With `Reconnect` a
    // failed connect is retried up to 4 times before "현재 서버에 접속할 수
    // 없습니다. 관리자 확인 후 접속 하여 주세요." (information). True when the
    // preset login succeeded.
    bool OnLogIn(bool Reconnect, const std::function<void()> &showLoginWindow);

private:
    QString idKey() const;
    QString passwordKey() const;
    bool connectChannel();
    // func_login, telling its notices.
    LoginOutcome runLogin();

    Program m_program;
    LoginHooks m_hooks;
    IniFile &m_settings;
    LoginContext m_context;
    bool m_exitRequested = false;
    int FReCount = 0;
};

} // namespace qx
