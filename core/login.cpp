/*
 * Runs the store or agency login over a connected channel. A login query fills the session's user
 * and keeps the session token; gates and a follow-up query come after it. Every message is
 * collected as a notice rather than shown. func_login wraps either path: it catches exceptions,
 * logs how far the login got and reconnects the channel. LoginController adds the window side:
 * remembered credentials in the settings, field checks, connecting, and the start-up login, which
 * tries a command-line preset before falling back to the login window.
 */
#include "login.h"

#include "envelopes.h"
#include "log.h"
#include "requests.h"
#include "request_channel.h"
#include "settings.h"
#include "sql_text.h"
#include "core/dates.h"
#include "core/statements/agency_statements.h"
#include "core/statements/store_statements.h"

#include <exception>

namespace qx {

namespace {

const QString WrongUserMessage = QStringLiteral("사용자 정보가 잘못되었습니다\n아이디와 비밀번호를 확인하세요");
const QString NoChargeMessage =
    QStringLiteral("배달 대행 사용에 대한 충전금이 없어\n배달 대행은 사용 하실 수 없습니다.");
const QString ContractExpiredMessage = QStringLiteral("배달 대행은 계약기간이 만료되어 사용하실 수 없습니다.");
const QString ConnectFailedMessage = QStringLiteral("서버접속에 실패했습니다.");

const QString LoginSection = QStringLiteral("LOGIN");
// Retries after the first connect when Reconnect is set, so there are up to five attempts in all.
constexpr int OnLogInRetries = 4;

// The text is trimmed first; empty or non-numeric text gives the fallback.
double numberOr(const QString &text, double fallback)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : fallback;
}

int integerOr(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// The store login query's columns, in select order.
void fillStoreFields(TUSER_INFO &user, const QStringList &f)
{
    // StoreID takes the login ID, not a column. value() past the row's end gives an empty string,
    // so a short row leaves the later fields empty or at their fallbacks.
    user.StoreID = user.ID;
    user.UID = f.value(0);
    user.StoreName = f.value(1);
    user.StoreAddress = f.value(2);
    user.StorePosition = f.value(3);
    user.AgencyID = f.value(4);
    user.EndDate = f.value(5);
    user.addrChk = f.value(6).left(1);
    user.pointCardY = f.value(7).left(1);
    user.StoreComnumber = f.value(8);
    user.OperatingHour = f.value(9);
    user.OperatingEHour = f.value(10);
    user.AgencyComName = f.value(11);
    user.CompanyOrderCall = f.value(12);
    user.EnterpricePrice = f.value(13);
    user.RemainPrice = numberOr(f.value(14), 0);
    // A missing rate defaults to 1, while the other numbers default to 0.
    user.DisRate = numberOr(f.value(15), 1);
    user.DeliveryFee = numberOr(f.value(16), 0);
    user.ComID = f.value(17);
    user.VBank = f.value(18);
    user.MapLine = f.value(19).left(1);
    user.WaitCount = f.value(20).left(1);
    user.F1TableCnt = integerOr(f.value(21), 0);
    user.F2TableCnt = integerOr(f.value(22), 0);
    // Copied before remove so the row is not changed; "02-123-4567" becomes "021234567".
    user.COMTEL = QString(f.value(23)).remove(QLatin1Char('-'));
    user.POS_MAIN_YN = f.value(24);
}

void fillAgencyFields(TUSER_INFO &user, const QStringList &f)
{
    // Column 2 decides the layout: any value other than "admin" is taken as the sole agency ID,
    // alongside the agency's own columns. CType is read from column 1 in both cases.
    if (f.value(2) != QLatin1String("admin")) {
        user.SoleAgencyID = f.value(2);
        user.SoleAgencyName = f.value(3);
        user.AgencyID = f.value(4);
        user.AgencyName = f.value(6);
        user.AgencyTEL = f.value(11);
        user.AgencyAddr = f.value(16);
        user.AgencyGPS = f.value(20);
        user.Online_Acc = f.value(21);
    } else {
        // An administrator of a sole agency: the row itself is the sole
        // agency and no single agency is selected.
        user.SoleAgencyID = f.value(4);
        user.SoleAgencyName = f.value(6);
        user.AgencyID.clear();
        user.AgencyName.clear();
    }
    user.CType = f.value(1);
}

// One answer page read for the login: the answer plus the record count the
// server declared (a positive count may come without rows).
struct LoginAnswer {
    AnswerRecords answer;
    int declaredCount = 0;
};

// What the login tells the person, in the order it happened.
class LoginNotices {
public:
    explicit LoginNotices(QList<Notice> &notices) : m_notices(notices) {}
    void tell(MessageKind kind, const QString &text) { m_notices << Notice{kind, text, {}}; }
    void read(const AnswerRecords &answer)
    {
        if (const std::optional<Notice> notice = readNotice(answer))
            m_notices << *notice;
    }

private:
    QList<Notice> &m_notices;
};

LoginAnswer readLoginAnswer(const QString &page, LoginNotices &notices)
{
    // The declared count is read only from a successful page, so it stays 0 for a refused,
    // unreadable or missing answer.
    LoginAnswer read{readAnswer(QStringList{page}), 0};
    notices.read(read.answer);
    if (read.answer.ok())
        read.declaredCount = GetXmlRecordCount(page);
    return read;
}

// Step 6 of the store login, the part after the charge-money and contract
// gates: the agencies grouped with the store's. False when an error answer
// ends the login without closing the window.
bool loadAllianceAgencies(const LoginContext &context, LoginNotices &notices)
{
    TUSER_INFO &user = context.session.user;
    // Cleared first, so an early return never leaves the list of a previous login.
    user.aliance_agency.clear();
    const QString page = context.requests.select(fillSql(statements::StoreAlliedAgencies.text(), {user.ID}).value());
    const AnswerRecords answer = readAnswer(QStringList{page});
    notices.read(answer);
    // A missing answer lets the login go on with no allied agencies; a refused or unreadable one
    // ends it.
    if (answer.status() == AnswerStatus::NoAnswer)
        return true;
    if (!answer.ok())
        return false;
    // A page under another client key is taken as holding no list, and the login goes on.
    if (GetXmlClientKey(page) != KEY_SELECT)
        return true;
    // Each non-blank record adds its first field plus "^", so "A1" and "B2" give "A1^B2^".
    for (const QStringList &record : *answer) {
        if (!record.join(QString()).trimmed().isEmpty())
            user.aliance_agency += record.value(0) + QLatin1Char('^');
    }
    return true;
}

LoginOutcome storeLogin(const LoginContext &context, const LoginHooks &hooks, LoginNotices &notices)
{
    TUSER_INFO &user = context.session.user;
    const QString page = context.requests.select(fillSql(statements::StoreLogin.text(), {user.ID, user.PW}).value());
    const LoginAnswer read = readLoginAnswer(page, notices);
    bool filled = false;
    // A refused or unreadable answer ends the login, its notice already recorded. A missing answer
    // falls through to the gates with whatever the user fields held before.
    switch (read.answer.status()) {
    case AnswerStatus::Refused:
    case AnswerStatus::Unreadable:
        return {};
    case AnswerStatus::NoAnswer:
        break; // the gates below judge the session as it was
    case AnswerStatus::Ok:
        // A declared count of 0 or less is read as a wrong ID or password.
        if (read.declaredCount <= 0) {
            notices.tell(MessageKind::Error, WrongUserMessage);
            return {};
        }
        // A positive count with no rows clears the fields and keeps no session. filled stays
        // false, so the login is refused after the gates.
        if (read.answer->isEmpty()) {
            clearStoreFields(user);
        } else {
            fillStoreFields(user, read.answer->first());
            keepSession(page, context.session.token, context.session.renewal);
            filled = true;
        }
        deriveStoreFields(user);
        break;
    }

    // Reset on every attempt, so a refusal from an earlier attempt does not linger.
    context.session.deliveryRequestsAllowed = true;
    // An empty or non-numeric charge counts as 0. The result then equals filled, and the window
    // stays open.
    if (integerOr(user.EnterpricePrice, 0) <= 0) {
        notices.tell(MessageKind::Information, NoChargeMessage);
        context.session.deliveryRequestsAllowed = false;
        return {filled, false};
    }
    // Dashes are removed from the end date, and the result is compared as a string with
    // GetDateTime's text for today. An empty end date compares lower than any non-empty text.
    if (QString(user.EndDate).remove(QLatin1Char('-')) < GetDateTime(QStringLiteral("yyyymmdd"))) {
        notices.tell(MessageKind::Information, ContractExpiredMessage);
        context.session.deliveryRequestsAllowed = false;
        return {filled, false};
    }
    // Without an answer the password was never checked: the session of an
    // earlier attempt must not let anyone in.
    if (!filled)
        return {};
    // An error answer here still counts as logged in (result true), but the window stays open.
    if (!loadAllianceAgencies(context, notices))
        return {true, false};
    if (hooks.loadOperatingState)
        hooks.loadOperatingState();
    return {true, true};
}

// Step 6 of the agency login: the list of all agencies. False when an
// error answer ends the login without closing the window.
bool loadAgencyList(const LoginContext &context, LoginNotices &notices)
{
    const AnswerRecords answer = readAnswer(context.requests.selectPages(statements::AgencyList.text()));
    notices.read(answer);
    if (answer.status() == AnswerStatus::NoAnswer)
        return true;
    // Replaced on any answer with whatever records valueOr yields; only a missing answer leaves
    // the old list untouched.
    context.session.agencies.clear();
    for (const QStringList &record : answer.valueOr({}))
        context.session.agencies.append({record.value(0), record.value(1), record.value(2)});
    // A failed answer returns false after filling, which ends the login with the window open.
    return answer.ok();
}

LoginOutcome agencyLogin(const LoginContext &context, const LoginHooks &hooks, LoginNotices &notices, int &step)
{
    TUSER_INFO &user = context.session.user;
    // step is set before each stage, so the exception log in func_login names the stage that
    // threw.
    step = 1;
    const QString page = context.requests.select(fillSql(statements::AgencyLogin.text(), {user.ID, user.PW}).value());
    const LoginAnswer read = readLoginAnswer(page, notices);
    // Unlike the store login, a missing answer ends the agency login at once.
    if (!read.answer.ok())
        return {};
    if (read.declaredCount <= 0) {
        notices.tell(MessageKind::Error, WrongUserMessage);
        return {};
    }
    // A positive count with no rows still sets adminId, but the login fails.
    if (read.answer->isEmpty()) {
        clearAgencyFields(user);
        context.session.adminId = user.ID;
        return {};
    }
    step = 2;
    fillAgencyFields(user, read.answer->first());
    keepSession(page, context.session.token, context.session.renewal);
    context.session.adminId = user.ID;
    step = 3;
    if (hooks.showLoginName)
        hooks.showLoginName(QStringLiteral("대리점명 : ") + user.AgencyName);
    step = 4;
    deriveAgencyPosition(user);
    step = 5;
    if (!loadAgencyList(context, notices))
        return {true, false};
    return {true, true};
}

} // namespace

// Notices gather in a local list and are attached at the end, so those recorded before an
// exception are still returned.
LoginOutcome func_login(Program program, const LoginContext &context, const LoginHooks &hooks)
{
    int step = 0;
    QList<Notice> told;
    LoginNotices notices(told);
    LoginOutcome outcome;
    // Any std::exception is logged with a prefix (store) or the step number (agency). The channel
    // then reconnects, and the outcome becomes a plain failure.
    try {
        outcome = program == Program::Store ? storeLogin(context, hooks, notices)
                                            : agencyLogin(context, hooks, notices, step);
    } catch (const std::exception &error) {
        const QString text = QString::fromLocal8Bit(error.what());
        Log(program == Program::Store ? QStringLiteral("dm[loginch1:") + text
                                      : QStringLiteral("dm[func_login:[%1]:").arg(step) + text);
        if (context.channel)
            context.channel->DoReConnect();
        outcome = {};
    }
    outcome.notices = told;
    return outcome;
}

QString encodeRemembered(const QString &value)
{
    // UTF-8, then Base64, with each "=" pad replaced by "[": "ab" becomes "YWI[".
    return QString::fromLatin1(value.toUtf8().toBase64()).replace(QLatin1Char('='), QLatin1Char('['));
}

QString decodeRemembered(const QString &stored)
{
    // Puts "=" back in place of "[" before the Base64 decode.
    const QByteArray base64 = QString(stored).replace(QLatin1Char('['), QLatin1Char('=')).toLatin1();
    return QString::fromUtf8(QByteArray::fromBase64(base64));
}

bool presetLoginFromArgument(const QString &argument, TUSER_INFO &user)
{
    const QString trimmed = argument.trimmed();
    if (trimmed.isEmpty())
        return false;
    // Only the whole argument is trimmed: "id,pw" presets both, "a, b" keeps " b" with its space,
    // and "id" or "a,b,c" presets nothing.
    const QStringList parts = trimmed.split(QLatin1Char(','));
    if (parts.size() != 2)
        return false;
    user.ID = parts[0];
    user.PW = parts[1];
    return true;
}

LoginController::LoginController(Program program, LoginHooks hooks, IniFile &settings, const LoginContext &context)
    : m_program(program), m_hooks(std::move(hooks)), m_settings(settings), m_context(context)
{
}

QString LoginController::idKey() const
{
    return m_program == Program::Store ? QStringLiteral("ID") : QStringLiteral("ADMINID");
}

QString LoginController::passwordKey() const
{
    return m_program == Program::Store ? QStringLiteral("PW") : QStringLiteral("ADMINPW");
}

QString LoginController::rememberedId() const
{
    return decodeRemembered(m_settings.readString(LoginSection, idKey()));
}

QString LoginController::rememberedPassword() const
{
    return decodeRemembered(m_settings.readString(LoginSection, passwordKey()));
}

void LoginController::rememberTyped(const QString &id, const QString &password)
{
    m_settings.writeString(LoginSection, idKey(), encodeRemembered(id));
    m_settings.writeString(LoginSection, passwordKey(), encodeRemembered(password));
}

bool LoginController::storeFieldsFilled(const QString &id, const QString &password)
{
    if (id.trimmed().isEmpty()) {
        tell(QStringLiteral("아이디를 입력하세요"));
        return false;
    }
    if (password.trimmed().isEmpty()) {
        tell(QStringLiteral("비밀번호를 입력하세요"));
        return false;
    }
    return true;
}

bool LoginController::connectChannel()
{
    Tdm *const channel = m_context.channel;
    if (!channel)
        return false;
    // Any current connection is dropped before a fresh connect. Without a channel the connect
    // fails.
    channel->FReConnectCheck = false;
    channel->SockDisconnect();
    return channel->connectToServer();
}

bool LoginController::logIn(const QString &id, const QString &password)
{
    // Set untrimmed before connecting, because func_login reads the credentials from the session.
    m_context.session.user.ID = id;
    m_context.session.user.PW = password;
    if (!connectChannel()) {
        tell(ConnectFailedMessage);
        return false;
    }
    // Only closeWindow counts here, so a store without charge money logs in yet keeps the window
    // open.
    return runLogin().closeWindow;
}

LoginOutcome LoginController::runLogin()
{
    const LoginOutcome outcome = func_login(m_program, m_context, m_hooks);
    // Notices are emitted in order, only after the whole login has finished.
    for (const Notice &told : outcome.notices)
        emit notice(told);
    return outcome;
}

bool LoginController::storeOk(const QString &id, const QString &password)
{
    rememberTyped(id, password);
    return storeFieldsFilled(id, password) && logIn(id, password);
}

bool LoginController::OnLogIn(bool Reconnect, const std::function<void()> &showLoginWindow)
{
    bool connected = connectChannel();
    // The first try drops and reconnects, while the retries only call connectToServer. FReCount is
    // reset afterwards, so each call starts from zero.
    while (!connected && Reconnect && FReCount < OnLogInRetries) {
        ++FReCount;
        connected = m_context.channel && m_context.channel->connectToServer();
    }
    FReCount = 0;
    // Success needs result, not closeWindow, so a store without charge money starts from the
    // command line with delivery requests refused.
    if (connected && runLogin().result)
        return true;
    if (!connected)
        tell(Reconnect ? QStringLiteral("현재 서버에 접속할 수 없습니다. 관리자 확인 후 접속 하여 주세요.") : ConnectFailedMessage);
    // A preset login that was not checked by the server lets nobody in: the
    // user logs in through the window instead.
    m_context.session.user.ID.clear();
    showLoginWindow();
    return false;
}

bool LoginController::func_Login(const std::function<void()> &showLoginWindow)
{
    try {
        // With a preset ID the login runs without the window. OnLogIn opens the window itself when
        // the preset fails, so its result is not needed here.
        if (!m_context.session.user.ID.isEmpty()) {
            m_context.session.user.LOGIN = QStringLiteral("0");
            FReCount = 0;
            OnLogIn(false, showLoginWindow);
        } else {
            showLoginWindow();
        }
    } catch (const std::exception &error) {
        // Exceptions are only logged; the result then rests on the session ID.
        Log(QStringLiteral("func_Login:") + QString::fromLocal8Bit(error.what()));
    }
    // The program goes on only while the session holds an ID and no exit was requested; a failed
    // preset has cleared the ID.
    return !m_context.session.user.ID.isEmpty() && !m_exitRequested;
}

} // namespace qx
