#pragma once
// The signed session token the middleware answers to a successful login and
// the client sends in every later envelope: who logged in (its role and login
// ID), the version of the account's credentials at login, and until when.
// Signed with HMAC-SHA256 under the key of the configuration, so every
// instance sharing the key accepts it.
#include <QByteArray>
#include <QString>
#include <optional>

namespace qx::mw {

enum class SessionRole { Store, Agency, HeadOffice, RidersService };

struct SessionIdentity {
    SessionRole role = SessionRole::Store;
    QString loginId;
    qint64 expiresAt = 0; // seconds since the epoch (UTC)
    QString credential;   // credentialVersion() of the account when it logged in
    bool operator==(const SessionIdentity &) const = default;
};

// Changes whenever the account's password hash or state changes: a token
// carrying an older version no longer opens the session.
QString credentialVersion(const QString &passwordHash, const QString &accountState);

class SessionTokens {
public:
    SessionTokens(QByteArray key, qint64 lifetimeSeconds);

    QString issue(SessionRole role, const QString &loginId, const QString &credential, qint64 now) const;
    qint64 lifetimeSeconds() const { return m_lifetimeSeconds; }
    // The identity of a token signed with our key and not yet expired.
    std::optional<SessionIdentity> verify(const QString &token, qint64 now) const;

private:
    QByteArray signatureOf(const QByteArray &payload) const;

    QByteArray m_key;
    qint64 m_lifetimeSeconds;
};

} // namespace qx::mw
