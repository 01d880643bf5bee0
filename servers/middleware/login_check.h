#pragma once
// The login statements of the programs and of the riders' service carry the
// typed password, while the tables keep only its Argon2id hash: the server
// checks the password against the hash itself and runs the statement with
// the hash in its place, so a wrong password (or the hash typed as a
// password) finds no row. Whether the account may log in at all (its state,
// its type) is read from its row here, whatever the statement's own
// conditions say, and so is the role its session gets.
//
// The agency's store list answers a one-time launch token in the PASSWD
// column instead of the hash; the agency starts the store program with it,
// and the store login accepts it once in place of the store's password.
#include "allow_list.h"
#include "login_throttle.h"
#include "request_executor.h"
#include "session_circle.h"
#include "session_token.h"

#include <QString>
#include <optional>

namespace qx::mw {

// Signed like the session tokens, under a key of their own (so neither
// passes for the other); each is redeemed once, recorded by its nonce in the
// central database, so two instances on one database cannot both accept it.
class LaunchTokens {
public:
    LaunchTokens(const QByteArray &sessionKey, qint64 lifetimeSeconds);

    QString issue(const QString &storeId, qint64 now) const;
    // True the first time a live token issued for `storeId` comes back.
    bool redeem(const QString &token, const QString &storeId, qint64 now, RequestExecutor &executor) const;

private:
    SessionTokens m_signer;
};

// Every login answers a renewal token, with which the desk logs in again by
// itself when its session ends or is refused: a random secret whose SHA-256
// the central database keeps with the login, its role and its credential
// version. It does not depend on the session key, so a restart with another
// key, or another instance, accepts it; it is taken once (deleted as it is
// redeemed, and the login answers a new one) and dies with a changed password.
class RenewalTokens {
public:
    explicit RenewalTokens(qint64 lifetimeSeconds) : m_lifetimeSeconds(lifetimeSeconds) {}

    // Empty when it could not be recorded.
    QString issue(const SessionIdentity &session, qint64 now, RequestExecutor &executor) const;
    bool redeem(const QString &token, const SessionIdentity &session, qint64 now, RequestExecutor &executor) const;

private:
    qint64 m_lifetimeSeconds;
};

// What may stand in for a password at a login.
struct LoginTokens {
    const LaunchTokens *launch = nullptr;   // none: no launch tokens
    const RenewalTokens *renewal = nullptr; // none: no renewal tokens
};

// The row an account logs in with: what decides whether it may and as whom.
struct Account {
    QString passwordHash;
    QString state;  // CSTATE; "0403" is active
    QString type;   // CTYPE of an agency-table row: "3" agency, "9" service
    QString parent; // CATE: a store's agency, an agency's parent ("admin" for a head office)
    QString credential() const;
};

// What a session's token must carry: the account's credential version, or
// nothing for an account that does not exist (a login always finds its row,
// so only a tool holding the key signs such a token).
QString credentialOf(const std::optional<Account> &account);

// The account of a session or a login; nullopt when no single row has that ID,
// an error text when the lookup failed.
struct AccountLookup {
    bool ok = false;
    QString error;
    std::optional<Account> account;
};
AccountLookup readAccount(SessionRole role, const QString &loginId, RequestExecutor &executor);
AccountLookup readAccount(Access loginAccess, const QString &loginId, RequestExecutor &executor);

// The role a login of `access` gives this account, or nullopt when the
// account may not log in that way (suspended, another type).
std::optional<SessionRole> roleOfLogin(Access access, const Account &account);

struct LoginAttempt {
    Access access = Access::StoreLogin;
    QString loginId;
    QString typedPassword;
};

struct LoginOutcome {
    ExecResult result;
    std::optional<SessionIdentity> session; // set when the login found its row: who to issue a token for
};

// Where a login comes from and what holds back the guesses.
struct LoginLimits {
    LoginThrottle *throttle = nullptr; // none: no back-off
    QString address;                   // the peer's
};

// Runs a login statement whose password (or launch or renewal token) has
// been checked; a failed check, or an account that may not log in, answers
// no rows without running it. A login during its address's or its ID's
// back-off answers LoginThrottled without a check.
LoginOutcome runLogin(const LoginAttempt &attempt, const QString &query, RequestExecutor &executor,
                      LoginTokens tokens, const LoginLimits &limits = {});

// The store list's PASSWD column (column 1, next to COMID) becomes a launch
// token for the stores of the agency's circle and blank for any other.
void putLaunchTokens(ExecResult &storeList, const Circle &circle, const LaunchTokens &launchTokens);

// The given columns of every row answer blank.
void blankColumns(ExecResult &result, const std::vector<int> &columns);

// A token for a session of `loginId` as its login would sign it, with the
// account's present credentials: for tools and tests that open sessions
// without a password. Empty when the database cannot be read.
QString sessionTokenFor(const SessionTokens &tokens, SessionRole role, const QString &loginId, RequestExecutor &executor);

} // namespace qx::mw
