#include "request_guard.h"

#include "server_log.h"
#include "service_error.h"

#include <QDateTime>

namespace qx::mw {
namespace {

constexpr int kRecentBreaches = 20;
constexpr int kKeptFingerprints = 1000;
constexpr int kShapeCacheChars = 4 * 1024 * 1024;
constexpr int kKeptIdentities = 10000; // verified tokens of this worker

GuardVerdict refusal(const QString &code, const QString &message)
{
    GuardVerdict verdict;
    verdict.run = false;
    verdict.errorCode = code;
    verdict.errorMessage = message;
    return verdict;
}

QString valueOf(const qx::sql::StatementShape &shape, const char *column)
{
    for (const qx::sql::ColumnValue &value : shape.columnValues) {
        if (value.column == column)
            return QString::fromStdString(value.value);
    }
    return {};
}

std::optional<SessionRole> loginRoleOf(Access access)
{
    if (access == Access::StoreLogin)
        return SessionRole::Store;
    if (access == Access::AgencyLogin)
        return SessionRole::Agency;
    return std::nullopt;
}

} // namespace

bool parseFirewallMode(const QString &text, FirewallMode *mode)
{
    static const QHash<QString, FirewallMode> kModes = {
        {QStringLiteral("off"), FirewallMode::Off},
        {QStringLiteral("detect"), FirewallMode::Detect},
        {QStringLiteral("protect"), FirewallMode::Protect},
    };
    const auto found = kModes.constFind(text.trimmed().toLower());
    if (found == kModes.constEnd())
        return false;
    *mode = *found;
    return true;
}

void FirewallRecord::note(const QString &fingerprint, const QString &what, const QString &statement)
{
    constexpr int kStatementStart = 300;
    ++m_count;
    QMutexLocker lock(&m_mutex);
    m_recent.append(QStringLiteral("%1: %2: %3").arg(fingerprint, what, statement.simplified().left(kStatementStart)));
    if (m_recent.size() > kRecentBreaches)
        m_recent.removeFirst();
    if (m_fingerprints.size() < kKeptFingerprints)
        m_fingerprints.insert(fingerprint);
}

QSet<QString> FirewallRecord::fingerprints() const
{
    QMutexLocker lock(&m_mutex);
    return m_fingerprints;
}

QStringList FirewallRecord::recent() const
{
    QMutexLocker lock(&m_mutex);
    return m_recent;
}


RequestGuard::RequestGuard(GuardSettings settings) : m_settings(std::move(settings)), m_shapes(kShapeCacheChars) {}

// Only shapes on the allow-list are kept: a peer's stream of unknown texts
// cannot push out the programs' statements.
const qx::sql::StatementShape &RequestGuard::shapeOf(const QString &query)
{
    if (const qx::sql::StatementShape *cached = m_shapes.object(query))
        return *cached;
    m_lastShape = qx::sql::shapeOf(query.toStdString());
    if (m_lastShape.ok && m_lastShape.refusal.empty() && m_settings.allowList->find(m_lastShape.text)) {
        const qsizetype cost = qBound(qsizetype(1), query.size(), qsizetype(kShapeCacheChars / 4));
        m_shapes.insert(query, new qx::sql::StatementShape(m_lastShape), cost);
    }
    return m_lastShape;
}

GuardVerdict RequestGuard::breach(const Envelope &envelope, const QString &fingerprint, const QString &who,
                                  const QString &code, const QString &what)
{
    if (m_settings.record)
        m_settings.record->note(fingerprint, what, envelope.query);
    const bool refuse = m_settings.mode == FirewallMode::Protect || code == FirewallError::NeverRuns;
    logLine(LogLevel::Warning, QStringLiteral("%1 statement %2 of %3: %4")
                                   .arg(refuse ? QStringLiteral("refused") : QStringLiteral("detected"), fingerprint, who, what));
    if (!refuse)
        return {};
    static const QHash<QString, QString> kTexts = {
        {FirewallError::NotAllowed, FirewallError::NotAllowedText},
        {FirewallError::NeverRuns, FirewallError::NeverRunsText},
        {FirewallError::LoginRequired, FirewallError::LoginRequiredText},
        {FirewallError::OutsideCircle, FirewallError::OutsideCircleText},
        {FirewallError::CircleUnknown, FirewallError::CircleUnknownText},
    };
    return refusal(code, kTexts.value(code));
}

const Circle *RequestGuard::circleOf(const SessionIdentity &identity, RequestExecutor &executor)
{
    const QString key = QString::number(int(identity.role)) + QLatin1Char(':') + identity.loginId;
    auto cached = m_circles.find(key);
    if (cached != m_circles.end() && !cached->age.hasExpired(m_settings.circleCacheMs))
        return &cached->circle;
    std::optional<Circle> loaded = loadCircle(identity, executor);
    if (!loaded)
        return nullptr;
    CachedCircle entry{std::move(*loaded), {}};
    entry.age.start();
    return &m_circles.insert(key, std::move(entry))->circle;
}

std::optional<SessionIdentity> RequestGuard::identityOf(const QString &token)
{
    if (token.isEmpty())
        return std::nullopt;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const auto known = m_identities.constFind(token);
    if (known != m_identities.constEnd() && known->expiresAt > now)
        return *known;
    std::optional<SessionIdentity> identity = m_settings.tokens->verify(token, now);
    if (identity) {
        if (m_identities.size() >= kKeptIdentities)
            m_identities.clear(); // a new day's tokens; the old ones are verified again when they come
        m_identities.insert(token, *identity);
    }
    return identity;
}

GuardVerdict RequestGuard::admit(const Envelope &envelope, RequestExecutor &executor)
{
    const qx::sql::StatementShape &shape = shapeOf(envelope.query);
    const std::optional<SessionIdentity> identity = identityOf(envelope.sessionToken);
    const auto breach = [&](const QString &code, const QString &what) {
        const QString fingerprint = shape.ok ? QString::fromStdString(shape.fingerprint) : QStringLiteral("-");
        const QString who = QStringLiteral("%1 (login %2)").arg(envelope.peer, identity ? identity->loginId : QStringLiteral("-"));
        return this->breach(envelope, fingerprint, who, code, what);
    };

    if (shape.ok && !shape.refusal.empty())
        return breach(FirewallError::NeverRuns, QString::fromStdString(shape.refusal));
    if (m_settings.mode == FirewallMode::Off)
        return {};
    const AllowedShape *allowed = shape.ok ? m_settings.allowList->find(shape.text) : nullptr;
    if (!allowed)
        return breach(FirewallError::NotAllowed,
                      shape.ok ? QStringLiteral("shape not on the allow-list") : QString::fromStdString(shape.error));
    if (const std::optional<SessionRole> role = loginRoleOf(allowed->access)) {
        GuardVerdict login;
        login.loginRole = role;
        login.loginId = valueOf(shape, "COMID");
        login.loginPassword = valueOf(shape, "PASSWD");
        return login;
    }
    if (allowed->access == Access::BeforeLogin)
        return {};
    if (!identity)
        return breach(FirewallError::LoginRequired, envelope.sessionToken.isEmpty()
                                                        ? QStringLiteral("no session token")
                                                        : QStringLiteral("invalid or expired session token"));
    const Circle *circle = circleOf(*identity, executor);
    if (!circle)
        return breach(FirewallError::CircleUnknown, QStringLiteral("the session's circle could not be read"));
    if (const auto outside = outsideCircle(identity->role, *circle, shape.columnValues))
        return breach(FirewallError::OutsideCircle, QStringLiteral("%1 = '%2' is outside the session's circle")
                                                        .arg(QString::fromStdString(outside->column),
                                                             QString::fromStdString(outside->value)));
    GuardVerdict admitted;
    admitted.session = identity;
    admitted.storeList = allowed->access == Access::StoreList;
    return admitted;
}

ExecResult RequestGuard::execute(const GuardVerdict &verdict, const QString &query, RequestExecutor &executor)
{
    if (verdict.loginRole)
        return runLogin({*verdict.loginRole, verdict.loginId, verdict.loginPassword}, query, executor,
                        m_settings.launchTokens);
    ExecResult result = executor.run(query);
    if (verdict.storeList && verdict.session && m_settings.launchTokens) {
        if (const Circle *circle = circleOf(*verdict.session, executor))
            putLaunchTokens(result, *circle, *m_settings.launchTokens);
    }
    return result;
}

QString RequestGuard::tokenAfter(const GuardVerdict &verdict, const ExecResult &result) const
{
    if (!verdict.loginRole || verdict.loginId.isEmpty() || !result.ok || result.rows.size() == 0)
        return {};
    return m_settings.tokens->issue(*verdict.loginRole, verdict.loginId, QDateTime::currentSecsSinceEpoch());
}

} // namespace qx::mw
