#include "session_token.h"

#include <QCryptographicHash>
#include <QList>
#include <QMessageAuthenticationCode>

namespace qx::mw {
namespace {

constexpr auto kBase64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
constexpr char kVersion[] = "1";

QByteArray roleText(SessionRole role)
{
    return role == SessionRole::Store ? "store" : "agency";
}

// Compares in time independent of where the texts differ.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

SessionTokens::SessionTokens(QByteArray key, qint64 lifetimeSeconds)
    : m_key(std::move(key)), m_lifetimeSeconds(lifetimeSeconds)
{
}

QByteArray SessionTokens::signatureOf(const QByteArray &payload) const
{
    return QMessageAuthenticationCode::hash(payload, m_key, QCryptographicHash::Sha256);
}

QString SessionTokens::issue(SessionRole role, const QString &loginId, qint64 now) const
{
    const QByteArray payload = QByteArray(kVersion) + '\n' + roleText(role) + '\n' + loginId.toUtf8().toBase64(kBase64) + '\n'
                             + QByteArray::number(now + m_lifetimeSeconds);
    return QString::fromLatin1(payload.toBase64(kBase64) + '.' + signatureOf(payload).toBase64(kBase64));
}

std::optional<SessionIdentity> SessionTokens::verify(const QString &token, qint64 now) const
{
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 2)
        return std::nullopt;
    const auto payload = QByteArray::fromBase64Encoding(parts[0], kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    const auto signature = QByteArray::fromBase64Encoding(parts[1], kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!payload || !signature || !sameBytes(signature.decoded, signatureOf(payload.decoded)))
        return std::nullopt;
    const QList<QByteArray> fields = payload.decoded.split('\n');
    if (fields.size() != 4 || fields[0] != kVersion)
        return std::nullopt;
    SessionIdentity identity;
    if (fields[1] == roleText(SessionRole::Store))
        identity.role = SessionRole::Store;
    else if (fields[1] == roleText(SessionRole::Agency))
        identity.role = SessionRole::Agency;
    else
        return std::nullopt;
    identity.loginId = QString::fromUtf8(QByteArray::fromBase64(fields[2], kBase64));
    bool ok = false;
    identity.expiresAt = fields[3].toLongLong(&ok);
    if (!ok || identity.expiresAt <= now || identity.loginId.isEmpty())
        return std::nullopt;
    return identity;
}

} // namespace qx::mw
