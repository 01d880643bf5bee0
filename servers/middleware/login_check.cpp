/*
 * Checks logins against their account rows before the login statements run, and issues and redeems
 * the launch and renewal tokens that may stand in for a password. runLogin first asks the throttle
 * about the address and reads the account through lookupAccount. It then tries a renewal token
 * and, for store logins, a launch token; only when neither admits does it check the typed password
 * against its Argon2id hash. An admitted login runs the caller's statement with the stored hash
 * compared in place of the password. Both token kinds are made single-use by a central-database
 * row that redeem inserts or deletes; putLaunchTokens and blankColumns rewrite answered rows in
 * place.
 */
#include "login_check.h"
#include "service_error.h"

#include "servers/db/password_hash.h"
#include "servers/db/dialect/sql_shape.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace qx::mw {
namespace {

// The store list answers COMID in column 0 and PASSWD in column 1, and putLaunchTokens writes the
// tokens over the latter.
constexpr int kStoreListPasswordColumn = 1;
constexpr int kNonceBytes = 16;
// The only CSTATE that roleOfLogin lets log in; every other state gets no role.
const QString kActive = QStringLiteral("0403");

QByteArray launchKeyOf(const QByteArray &sessionKey)
{
    // HMAC-SHA256 of a fixed label under the session key: launch tokens are signed with a key
    // unlike the session tokens' own, yet both follow from the one configured key.
    return QMessageAuthenticationCode::hash(QByteArrayLiteral("qx launch tokens"), sessionKey, QCryptographicHash::Sha256);
}

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    // Fills count / 4 whole 32-bit words from the system generator; the counts passed here, 16 and
    // 32, are multiples of four, so every byte is written.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), count / 4);
    return bytes;
}

QString nonce()
{
    // 16 random bytes as 32 hex digits, which hold no '/', so redeem can split the nonce off the
    // login ID at the last slash.
    return QString::fromLatin1(randomBytes(kNonceBytes).toHex());
}

// What the database keeps of a renewal token: never the token itself.
QString renewalDigest(const QString &token)
{
    // The token is base64url text, so its Latin-1 bytes are the token itself; the database keeps
    // 64 hex digits.
    return QString::fromLatin1(QCryptographicHash::hash(token.toLatin1(), QCryptographicHash::Sha256).toHex());
}

QString roleCode(SessionRole role)
{
    // The role is stored as its enum number, and issue and redeem must both write it this way for
    // their rows to match.
    return QString::number(int(role));
}

ExecResult noRows()
{
    ExecResult result;
    result.ok = true;
    // A refused login answers like a statement that found nothing: ok, code 0000, no rows.
    result.errorCode = QStringLiteral("0000");
    return result;
}

// Each row's `column` becomes valueOf(row).
template <typename ValueOf>
void rewriteColumn(ExecResult &result, int column, ValueOf valueOf)
{
    // Rows shorter than the column are left as they are.
    QList<QStringList> rows = result.rows.toLists();
    for (QStringList &row : rows) {
        if (column < row.size())
            row[column] = valueOf(row);
    }
    result.rows = db::RowSet::fromLists(rows);
}

// An ID without an account that may log in costs the same Argon2id check
// as one with: the time of the answer tells nothing about which IDs exist.
bool checkAgainstNothing(const QString &typed)
{
    // Hashed once, on first use, from a random password nobody knows: each call pays one real
    // Argon2id comparison whose result is thrown away, and the answer is always false.
    static const QString dummyHash = db::hashPassword(nonce());
    db::passwordMatches(dummyHash, typed);
    return false;
}

ExecResult throttled(qint64 waitMs)
{
    ExecResult result;
    result.errorCode = ServiceError::LoginThrottled;
    // Rounds up to whole seconds: 1 ms and 1000 ms both give 1, 1001 ms gives 2.
    result.errorMessage = ServiceError::LoginThrottledText.arg((waitMs + 999) / 1000);
    return result;
}

AccountLookup lookupAccount(bool storeTable, const QString &loginId, RequestExecutor &executor)
{
    // C_COMPANY has no CTYPE, so an empty literal keeps the four columns in the order Account
    // takes them.
    const ExecResult found = executor.run(
        storeTable ? QStringLiteral("SELECT PASSWD, CSTATE, '', CATE FROM C_COMPANY WHERE COMID=%1").arg(sqlLiteral(loginId))
                   : QStringLiteral("SELECT PASSWD, CSTATE, CTYPE, CATE FROM C_ENTERPRISE WHERE COMID=%1").arg(sqlLiteral(loginId)));
    AccountLookup lookup;
    lookup.ok = found.ok;
    lookup.error = found.errorMessage;
    // Zero rows or several rows leave the account empty while ok stays true, so the login goes on
    // as for an unknown ID.
    if (found.ok && found.rows.size() == 1) {
        const QStringList row = found.rows.first();
        lookup.account = Account{row.value(0), row.value(1), row.value(2), row.value(3)};
    }
    return lookup;
}

} // namespace

QString Account::credential() const
{
    // The credential version is computed from the hash and from state and type joined by a slash,
    // for example "0403/3".
    return credentialVersion(passwordHash, state + QLatin1Char('/') + type);
}

QString credentialOf(const std::optional<Account> &account)
{
    return account ? account->credential() : QString();
}

AccountLookup readAccount(SessionRole role, const QString &loginId, RequestExecutor &executor)
{
    // Only the store role reads C_COMPANY; every other role reads C_ENTERPRISE.
    return lookupAccount(role == SessionRole::Store, loginId, executor);
}

AccountLookup readAccount(Access loginAccess, const QString &loginId, RequestExecutor &executor)
{
    return lookupAccount(loginAccess == Access::StoreLogin, loginId, executor);
}

std::optional<SessionRole> roleOfLogin(Access access, const Account &account)
{
    // The state is checked before the access, so an inactive account gets no role at any login.
    if (account.state != kActive)
        return std::nullopt;
    switch (access) {
    case Access::StoreLogin:
        return SessionRole::Store;
    case Access::AgencyLogin:
        if (account.type != QLatin1String("3"))
            return std::nullopt;
        // A type-3 agency row whose CATE is "admin" is a head office; any other type-3 row is an
        // agency.
        return account.parent == QLatin1String("admin") ? SessionRole::HeadOffice : SessionRole::Agency;
    case Access::ServiceLogin:
        return account.type == QLatin1String("9") ? std::optional(SessionRole::RidersService) : std::nullopt;
    default:
        return std::nullopt;
    }
}

LaunchTokens::LaunchTokens(const QByteArray &sessionKey, qint64 lifetimeSeconds)
    : m_signer(launchKeyOf(sessionKey), lifetimeSeconds)
{
}

QString LaunchTokens::issue(const QString &storeId, qint64 now) const
{
    // The signed login ID is "storeId/nonce", so every token issued for one store differs and
    // redeem has a nonce to record; the credential is left empty.
    return m_signer.issue(SessionRole::Store, storeId + QLatin1Char('/') + nonce(), QString(), now);
}

bool LaunchTokens::redeem(const QString &token, const QString &storeId, qint64 now, RequestExecutor &executor) const
{
    const std::optional<SessionIdentity> identity = m_signer.verify(token, now);
    // section(…, 0, -2) keeps everything before the last slash, so a store ID that itself holds
    // slashes still compares whole.
    if (!identity || identity->loginId.section(QLatin1Char('/'), 0, -2) != storeId)
        return false;
    // The signed nonce, not the token's text: another spelling of the same
    // bytes is the same token.
    const QString signedNonce = identity->loginId.section(QLatin1Char('/'), -1);
    // Expired records are purged first; a record only has to outlive its token, since an expired
    // token already fails verify.
    executor.run(QStringLiteral("DELETE FROM LAUNCH_TOKEN_REDEEMED WHERE EXPIRES < %1").arg(now));
    const ExecResult recorded = executor.run(QStringLiteral("INSERT INTO LAUNCH_TOKEN_REDEEMED (NONCE, EXPIRES) VALUES (%1, %2)")
                                                 .arg(sqlLiteral(signedNonce))
                                                 .arg(identity->expiresAt));
    // Acceptance rests on the insert adding exactly one row; if the insert fails for any reason,
    // the token is refused.
    return recorded.ok && recorded.rowsAffected == 1;
}

QString RenewalTokens::issue(const SessionIdentity &session, qint64 now, RequestExecutor &executor) const
{
    constexpr int kTokenBytes = 32;
    // 32 random bytes in base64url without padding: 43 characters.
    const QString token = QString::fromLatin1(
        randomBytes(kTokenBytes).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    executor.run(QStringLiteral("DELETE FROM SESSION_RENEWAL WHERE EXPIRES < %1").arg(now));
    const ExecResult recorded = executor.run(
        QStringLiteral("INSERT INTO SESSION_RENEWAL (TOKEN_DIGEST, LOGIN_ID, ROLE, CREDENTIAL, EXPIRES) VALUES (%1, %2, %3, %4, %5)")
            .arg(sqlLiteral(renewalDigest(token)), sqlLiteral(session.loginId), sqlLiteral(roleCode(session.role)),
                 sqlLiteral(session.credential))
            .arg(now + m_lifetimeSeconds));
    // Empty when the row was not recorded, so the desk is never handed a token it could not
    // redeem.
    return recorded.ok && recorded.rowsAffected == 1 ? token : QString();
}

// Deleting the row is the check: two instances cannot both take it.
bool RenewalTokens::redeem(const QString &token, const SessionIdentity &session, qint64 now, RequestExecutor &executor) const
{
    // The credential is part of the match, so a row recorded under another credential version is
    // not taken; EXPIRES >= now also keeps an expired row from being taken.
    const ExecResult taken = executor.run(
        QStringLiteral("DELETE FROM SESSION_RENEWAL WHERE TOKEN_DIGEST = %1 AND LOGIN_ID = %2 AND ROLE = %3 "
                       "AND CREDENTIAL = %4 AND EXPIRES >= %5")
            .arg(sqlLiteral(renewalDigest(token)), sqlLiteral(session.loginId), sqlLiteral(roleCode(session.role)),
                 sqlLiteral(session.credential))
            .arg(now));
    return taken.ok && taken.rowsAffected == 1;
}

LoginOutcome runLogin(const LoginAttempt &attempt, const QString &query, RequestExecutor &executor,
                      LoginTokens tokens, const LoginLimits &limits)
{
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    if (limits.throttle) {
        // The address's back-off is checked before any database read.
        if (const qint64 wait = limits.throttle->peerWait(limits.address, nowMs))
            return {throttled(wait), std::nullopt};
    }
    const AccountLookup lookup = readAccount(attempt.access, attempt.loginId, executor);
    // A failed lookup answers its error text and is not counted as a failure by the throttle.
    if (!lookup.ok) {
        ExecResult failed;
        failed.errorMessage = lookup.error;
        return {failed, std::nullopt};
    }
    const qint64 now = nowMs / 1000;
    const std::optional<Account> &account = lookup.account;
    // No role for an unknown ID, for more than one row, or when roleOfLogin refuses; nothing can
    // admit such a login.
    const std::optional<SessionRole> role = account ? roleOfLogin(attempt.access, *account) : std::nullopt;
    const QString &typed = attempt.typedPassword;
    // An account with no password at all is shut; one whose password is
    // not a hash yet still takes its desk's tokens, but no typed password.
    const bool open = role && !account->passwordHash.isEmpty();
    // With open true but hasPassword false, only a token can admit; the typed-password check then
    // goes to checkAgainstNothing.
    const bool hasPassword = open && db::isPasswordHash(account->passwordHash);
    const SessionIdentity session = role ? SessionIdentity{*role, attempt.loginId, 0, account->credential()} : SessionIdentity{};
    // The tokens are tried first: they cost a lookup, a password Argon2id,
    // and every desk renews at once after a restart. Guesses at a login ID
    // do not hold up its own desk's renewal.
    bool admitted = open
                 && ((tokens.renewal && tokens.renewal->redeem(typed, session, now, executor))
                     || (attempt.access == Access::StoreLogin && tokens.launch
                         && tokens.launch->redeem(typed, attempt.loginId, now, executor)));
    // The access code and the ID, so the same ID at two kinds of login is counted apart.
    const QString loginKey = QString::number(int(attempt.access)) + QLatin1Char(':') + attempt.loginId;
    if (!admitted) {
        if (limits.throttle) {
            // Only logins that no token admitted wait for the login ID's back-off.
            if (const qint64 wait = limits.throttle->loginWait(loginKey, nowMs))
                return {throttled(wait), std::nullopt};
        }
        // Without a usable hash (unknown ID, refused role, no hash), checkAgainstNothing spends
        // the same time and refuses.
        admitted = hasPassword ? db::passwordMatches(account->passwordHash, typed) : checkAgainstNothing(typed);
    }
    if (limits.throttle) {
        // A failure counts against both the address and the login key; a success clears only the
        // login key, and the address's count stays until it is forgotten.
        if (!admitted)
            limits.throttle->failed(limits.address, loginKey, nowMs);
        else
            limits.throttle->succeeded(loginKey);
    }
    if (!admitted)
        return {noRows(), std::nullopt};
    // The statement's password comparison on PASSWD gets the stored hash; nullopt means the
    // statement has no such comparison, and it is answered with no rows.
    const std::optional<std::string> withHash =
        qx::sql::withComparedLiteral(query.toStdString(), "PASSWD", account->passwordHash.toStdString());
    if (!withHash)
        return {noRows(), std::nullopt};
    LoginOutcome outcome{executor.run(QString::fromStdString(*withHash)), std::nullopt};
    // The session is set only when the statement itself found rows, so its own conditions can
    // still refuse.
    if (outcome.result.ok && outcome.result.rows.size() > 0)
        outcome.session = session;
    return outcome;
}

void putLaunchTokens(ExecResult &storeList, const Circle &circle, const LaunchTokens &launchTokens)
{
    if (!storeList.ok)
        return;
    // One time for every token in the list.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    rewriteColumn(storeList, kStoreListPasswordColumn, [&](const QStringList &row) {
        const QString storeId = row.value(0);
        // The store ID is column 0; a store outside the circle's own stores answers a blank
        // PASSWD.
        return circle[OwnStores].contains(storeId) ? launchTokens.issue(storeId, now) : QString();
    });
}

void blankColumns(ExecResult &result, const std::vector<int> &columns)
{
    // A failed answer, or no columns to blank, is left untouched.
    if (!result.ok || columns.empty())
        return;
    QList<QStringList> rows = result.rows.toLists();
    for (QStringList &row : rows) {
        for (const int column : columns) {
            if (column < row.size())
                row[column].clear();
        }
    }
    result.rows = db::RowSet::fromLists(rows);
}

QString sessionTokenFor(const SessionTokens &tokens, SessionRole role, const QString &loginId, RequestExecutor &executor)
{
    const AccountLookup lookup = readAccount(role, loginId, executor);
    // A failed read answers no token; an unknown ID still gets one, with an empty credential
    // (credentialOf).
    if (!lookup.ok)
        return {};
    return tokens.issue(role, loginId, credentialOf(lookup.account), QDateTime::currentSecsSinceEpoch());
}

} // namespace qx::mw
