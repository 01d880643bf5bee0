#include "login_check.h"

#include "servers/db/password_hash.h"
#include "servers/db/dialect/sql_shape.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace qx::mw {
namespace {

constexpr int kStoreListPasswordColumn = 1;
constexpr int kAgencyLoginPasswordColumn = 5;
constexpr int kNonceBytes = 16;
constexpr int kMaxRedeemed = 100000; // beyond this the expired entries are dropped

QByteArray launchKeyOf(const QByteArray &sessionKey)
{
    return QMessageAuthenticationCode::hash(QByteArrayLiteral("qx launch tokens"), sessionKey, QCryptographicHash::Sha256);
}

QString nonce()
{
    QByteArray bytes(kNonceBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), kNonceBytes / 4);
    return QString::fromLatin1(bytes.toHex());
}

ExecResult noRows()
{
    ExecResult result;
    result.ok = true;
    result.errorCode = QStringLiteral("0000");
    return result;
}

ExecResult storedHash(const LoginAttempt &attempt, RequestExecutor &executor)
{
    const QString table = attempt.role == SessionRole::Store ? QStringLiteral("C_COMPANY") : QStringLiteral("C_ENTERPRISE");
    return executor.run(QStringLiteral("SELECT PASSWD FROM %1 WHERE COMID=%2").arg(table, sqlLiteral(attempt.loginId)));
}

// Each row's `column` becomes valueOf(row).
template <typename ValueOf>
void rewriteColumn(ExecResult &result, int column, ValueOf valueOf)
{
    QList<QStringList> rows = result.rows.toLists();
    for (QStringList &row : rows) {
        if (column < row.size())
            row[column] = valueOf(row);
    }
    result.rows = db::RowSet::fromLists(rows);
}

} // namespace

LaunchTokens::LaunchTokens(const QByteArray &sessionKey, qint64 lifetimeSeconds)
    : m_signer(launchKeyOf(sessionKey), lifetimeSeconds)
{
}

QString LaunchTokens::issue(const QString &storeId, qint64 now) const
{
    return m_signer.issue(SessionRole::Store, storeId + QLatin1Char('/') + nonce(), now);
}

bool LaunchTokens::redeem(const QString &token, const QString &storeId, qint64 now)
{
    const std::optional<SessionIdentity> identity = m_signer.verify(token, now);
    if (!identity || identity->loginId.section(QLatin1Char('/'), 0, -2) != storeId)
        return false;
    QMutexLocker lock(&m_mutex);
    if (m_redeemed.size() >= kMaxRedeemed)
        m_redeemed.removeIf([now](const auto &entry) { return entry.value() <= now; });
    if (m_redeemed.contains(token))
        return false;
    m_redeemed.insert(token, identity->expiresAt);
    return true;
}

ExecResult runLogin(const LoginAttempt &attempt, const QString &query, RequestExecutor &executor,
                    LaunchTokens *launchTokens)
{
    const ExecResult stored = storedHash(attempt, executor);
    if (!stored.ok)
        return stored;
    const QString hash = stored.rows.size() == 1 ? stored.rows.first().value(0) : QString();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const bool admitted = db::passwordMatches(hash, attempt.typedPassword)
                       || (attempt.role == SessionRole::Store && !hash.isEmpty()
                           && launchTokens && launchTokens->redeem(attempt.typedPassword, attempt.loginId, now));
    if (!admitted)
        return noRows();
    const std::optional<std::string> withHash =
        qx::sql::withComparedLiteral(query.toStdString(), "PASSWD", hash.toStdString());
    if (!withHash)
        return noRows();
    ExecResult result = executor.run(QString::fromStdString(*withHash));
    if (result.ok && attempt.role == SessionRole::Agency)
        rewriteColumn(result, kAgencyLoginPasswordColumn, [](const QStringList &) { return QString(); });
    return result;
}

void putLaunchTokens(ExecResult &storeList, const Circle &circle, LaunchTokens &launchTokens)
{
    if (!storeList.ok)
        return;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    rewriteColumn(storeList, kStoreListPasswordColumn, [&](const QStringList &row) {
        const QString storeId = row.value(0);
        return circle[OwnStores].contains(storeId) ? launchTokens.issue(storeId, now) : QString();
    });
}

} // namespace qx::mw
