/*
 * Issues and checks signed session tokens. A token is two Base64url parts joined by a dot. The
 * first is the payload: version, role text, Base64url login ID, expiry second and credential
 * version, separated by newlines. The second is the payload's HMAC-SHA256 under the key. verify
 * rejects a token whose signature does not match before it reads any field. It then requires
 * exactly five fields, the current version, a known role, a numeric expiry later than now and a
 * non-empty login ID.
 */
#include "session_token.h"

#include <QCryptographicHash>
#include <QList>
#include <QMessageAuthenticationCode>

#include <array>

namespace qx::mw {
namespace {

constexpr auto kBase64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
// A token whose first field is any other text fails verify, so changing this value refuses every
// token already issued.
constexpr char kVersion[] = "2";
// Twelve digest bytes encode to exactly sixteen Base64url characters with no padding (12 / 3 × 4 =
// 16).
constexpr int kCredentialBytes = 12;

constexpr std::array<std::pair<SessionRole, const char *>, 4> kRoleTexts = {{
    {SessionRole::Store, "store"},
    {SessionRole::Agency, "agency"},
    {SessionRole::HeadOffice, "head-office"},
    {SessionRole::RidersService, "riders-service"},
}};

// An unknown role gives empty text, which roleOf never matches, so such a token would not verify.
QByteArray roleText(SessionRole role)
{
    for (const auto &[known, text] : kRoleTexts) {
        if (known == role)
            return text;
    }
    return {};
}

std::optional<SessionRole> roleOf(const QByteArray &text)
{
    for (const auto &[role, known] : kRoleTexts) {
        if (text == known)
            return role;
    }
    return std::nullopt;
}

// Compares in time independent of where the texts differ.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // Every byte is XORed and ORed into difference, so the loop runs the full length whichever
    // byte differs first.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

QString credentialVersion(const QString &passwordHash, const QString &accountState)
{
    // The newline between the two texts keeps their boundary in the hashed input.
    const QByteArray digest =
        QCryptographicHash::hash(passwordHash.toUtf8() + '\n' + accountState.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.first(kCredentialBytes).toBase64(kBase64));
}

SessionTokens::SessionTokens(QByteArray key, qint64 lifetimeSeconds)
    : m_key(std::move(key)), m_lifetimeSeconds(lifetimeSeconds)
{
}

QByteArray SessionTokens::signatureOf(const QByteArray &payload) const
{
    return QMessageAuthenticationCode::hash(payload, m_key, QCryptographicHash::Sha256);
}

QString SessionTokens::issue(SessionRole role, const QString &loginId, const QString &credential, qint64 now) const
{
    // The login ID is Base64url-encoded so that a newline or dot in it cannot split the fields.
    // The expiry is now plus the lifetime: now 1000 and lifetime 3600 give 4600.
    const QByteArray payload = QByteArray(kVersion) + '\n' + roleText(role) + '\n' + loginId.toUtf8().toBase64(kBase64) + '\n'
                             + QByteArray::number(now + m_lifetimeSeconds) + '\n' + credential.toLatin1();
    return QString::fromLatin1(payload.toBase64(kBase64) + '.' + signatureOf(payload).toBase64(kBase64));
}

std::optional<SessionIdentity> SessionTokens::verify(const QString &token, qint64 now) const
{
    // The Base64url alphabet has no '.', so a well-formed token has exactly one dot.
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 2)
        return std::nullopt;
    // With AbortOnBase64DecodingErrors, malformed text fails the decoding instead of decoding in
    // part.
    const auto payload = QByteArray::fromBase64Encoding(parts[0], kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    const auto signature = QByteArray::fromBase64Encoding(parts[1], kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!payload || !signature || !sameBytes(signature.decoded, signatureOf(payload.decoded)))
        return std::nullopt;
    const QList<QByteArray> fields = payload.decoded.split('\n');
    if (fields.size() != 5 || fields[0] != kVersion)
        return std::nullopt;
    const std::optional<SessionRole> role = roleOf(fields[1]);
    if (!role)
        return std::nullopt;
    SessionIdentity identity;
    identity.role = *role;
    identity.loginId = QString::fromUtf8(QByteArray::fromBase64(fields[2], kBase64));
    bool ok = false;
    identity.expiresAt = fields[3].toLongLong(&ok);
    identity.credential = QString::fromLatin1(fields[4]);
    // A token is refused from its expiry second on, not only after it.
    if (!ok || identity.expiresAt <= now || identity.loginId.isEmpty())
        return std::nullopt;
    return identity;
}

} // namespace qx::mw
