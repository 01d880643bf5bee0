#pragma once
// The login statements of both programs carry the typed password, while the
// tables keep only its Argon2id hash: the server checks the password against
// the hash itself and runs the statement with the hash in its place, so a
// wrong password (or the hash typed as a password) finds no row.
//
// The agency's store list answers a one-time launch token in the PASSWD
// column instead of the hash; the agency starts the store program with it,
// and the store login accepts it once in place of the store's password.
#include "request_executor.h"
#include "session_circle.h"
#include "session_token.h"

#include <QHash>
#include <QMutex>
#include <QString>

namespace qx::mw {

// Signed like the session tokens, under a key of their own (so neither
// passes for the other); each is redeemed once in this server.
class LaunchTokens {
public:
    LaunchTokens(const QByteArray &sessionKey, qint64 lifetimeSeconds);

    QString issue(const QString &storeId, qint64 now) const;
    // True the first time a live token issued for `storeId` comes back.
    bool redeem(const QString &token, const QString &storeId, qint64 now);

private:
    SessionTokens m_signer;
    QMutex m_mutex;
    QHash<QString, qint64> m_redeemed; // token -> its expiry
};

struct LoginAttempt {
    SessionRole role = SessionRole::Store;
    QString loginId;
    QString typedPassword;
};

// Runs a login statement whose password has been checked; a failed check
// answers no rows without running it. The agency login's PASSWD column
// (which the program never reads) is answered blank. Without launch tokens
// only passwords are accepted.
ExecResult runLogin(const LoginAttempt &attempt, const QString &query, RequestExecutor &executor,
                    LaunchTokens *launchTokens);

// The store list's PASSWD column (column 1, next to COMID) becomes a launch
// token for the stores of the agency's circle and blank for any other.
void putLaunchTokens(ExecResult &storeList, const Circle &circle, LaunchTokens &launchTokens);

} // namespace qx::mw
