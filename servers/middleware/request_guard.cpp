/*
 * Decides and runs each request's SQL for one worker thread. admit parses the text into a shape,
 * looks it up on the allow-list, verifies the session token, checks the account's credential and
 * the session's circle, and returns a GuardVerdict. execute then runs what that verdict allows, so
 * admit must come first. Every breach goes through breach, which notes it in the shared
 * FirewallRecord and refuses only in protect mode or when the statement can never run. The shape,
 * token, credential and circle caches are unlocked hashes owned by this guard; the credential
 * cache is cleared whenever the database's credential epoch moves.
 */
#include "request_guard.h"

#include "server_log.h"
#include "service_error.h"

#include "servers/db/credential_epoch.h"

#include <QDateTime>
#include <QDeadlineTimer>

namespace qx::mw {
namespace {

// At most this many breach lines are kept in FirewallRecord::recent, and the oldest is dropped
// first.
constexpr int kRecentBreaches = 20;
// Past this count no new fingerprints are added, but every note still raises the count and adds a
// recent line.
constexpr int kKeptFingerprints = 1000;
// The shape cache's total budget in query characters; shapeOf caps one entry's cost at a quarter
// of it.
constexpr int kShapeCacheChars = 4 * 1024 * 1024;
// Verified tokens and read accounts of this worker: room for a head office's
// ten thousand desks and more, so that a full network never empties them.
constexpr int kKeptIdentities = 32768;

// Builds a verdict that does not run, carrying the code and text the peer is answered with.
GuardVerdict refusal(const QString &code, const QString &message)
{
    GuardVerdict verdict;
    verdict.run = false;
    verdict.errorCode = code;
    verdict.errorMessage = message;
    return verdict;
}

// Returns the first value the shape binds to `column`, or an empty string when the statement names
// no such column.
QString valueOf(const qx::sql::StatementShape &shape, const char *column)
{
    for (const qx::sql::ColumnValue &value : shape.columnValues) {
        if (value.column == column)
            return QString::fromStdString(value.value);
    }
    return {};
}

// A session's entry in the worker's caches.
QString sessionKeyOf(const SessionIdentity &identity)
{
    // Joins the role's number and the login id, e.g. a role of value 1 and login 'A7' give '1:A7',
    // so one login id under two roles keys two entries.
    return QString::number(int(identity.role)) + QLatin1Char(':') + identity.loginId;
}

// These three accesses are handed to runLogin in execute instead of being checked against a
// session.
bool isLogin(Access access)
{
    return access == Access::StoreLogin || access == Access::AgencyLogin || access == Access::ServiceLogin;
}

// An out-of-range role value gives 0, which no role mask contains, so admit's role check refuses
// it.
unsigned roleBit(SessionRole role)
{
    switch (role) {
    case SessionRole::Store: return qx::statements::Store;
    case SessionRole::Agency: return qx::statements::Agency;
    case SessionRole::HeadOffice: return qx::statements::HeadOffice;
    case SessionRole::RidersService: return qx::statements::RidersService;
    }
    return 0;
}

// The conditions a login shape fixes (account state, agency type) as the
// programs send them; the server checks the row itself, and a login that
// asks for other ones is not a program's.
bool hasProgramLoginConditions(Access access, const qx::sql::StatementShape &shape)
{
    // Every program login pins CSTATE to one fixed value; another value, or no CSTATE at all
    // (empty), fails.
    if (valueOf(shape, "CSTATE") != QLatin1String("0403"))
        return false;
    // Agency and service logins also pin CTYPE to a value of their own, while store logins need
    // only CSTATE.
    if (access == Access::AgencyLogin)
        return valueOf(shape, "CTYPE") == QLatin1String("3");
    if (access == Access::ServiceLogin)
        return valueOf(shape, "CTYPE") == QLatin1String("9");
    return true;
}

} // namespace

bool parseFirewallMode(const QString &text, FirewallMode *mode)
{
    // Matching ignores surrounding spaces and case, so ' Protect ' parses; on unknown text *mode
    // is left unchanged and false is returned.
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
    // Each recent line keeps only the first 300 characters of the whitespace-collapsed statement.
    constexpr int kStatementStart = 300;
    // The count is atomic, so it is raised before the lock is taken and count() reads it without
    // one.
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
    // Returns a copy taken under the lock, so a reader on another thread gets a consistent
    // snapshot.
    return m_fingerprints;
}

QStringList FirewallRecord::recent() const
{
    QMutexLocker lock(&m_mutex);
    return m_recent;
}


// The agency-side cache gets the circle cache's lifetime, and the shape cache gets its character
// budget.
RequestGuard::RequestGuard(GuardSettings settings)
    : m_settings(std::move(settings)), m_agencySides(m_settings.circleCacheMs), m_shapes(kShapeCacheChars)
{
}

// Only shapes on the allow-list are kept: a peer's stream of unknown texts
// cannot push out the programs' statements.
const qx::sql::StatementShape &RequestGuard::shapeOf(const QString &query)
{
    if (const qx::sql::StatementShape *cached = m_shapes.object(query))
        return *cached;
    // A miss is parsed into m_lastShape, so the returned reference stays valid even when the shape
    // is not cached.
    m_lastShape = qx::sql::shapeOf(query.toStdString());
    // Only shapes that parsed, carry no refusal and are on the allow-list enter the cache.
    if (m_lastShape.ok && m_lastShape.refusal.empty() && m_settings.allowList->find(m_lastShape.text)) {
        // The cost is the query's length, at least 1 and at most a quarter of the budget, so no
        // single text fills the cache; QCache takes ownership of the new shape.
        const qsizetype cost = qBound(qsizetype(1), query.size(), qsizetype(kShapeCacheChars / 4));
        m_shapes.insert(query, new qx::sql::StatementShape(m_lastShape), cost);
    }
    return m_lastShape;
}

GuardVerdict RequestGuard::breach(const Envelope &envelope, const QString &fingerprint, const QString &who,
                                  const QString &code, const QString &what)
{
    // Every breach is recorded and logged, whether it is refused or not.
    if (m_settings.record)
        m_settings.record->note(fingerprint, what, envelope.query);
    // Statements that can never run are refused in every mode; any other breach is only logged
    // outside protect mode.
    const bool refuse = m_settings.mode == FirewallMode::Protect || code == FirewallError::NeverRuns;
    logLine(LogLevel::Warning, QStringLiteral("%1 statement %2 of %3: %4")
                                   .arg(refuse ? QStringLiteral("refused") : QStringLiteral("detected"), fingerprint, who, what));
    // A default verdict lets the statement run with Light weight.
    if (!refuse)
        return {};
    static const QHash<QString, QString> kTexts = {
        {FirewallError::NotAllowed, FirewallError::NotAllowedText},
        {FirewallError::NeverRuns, FirewallError::NeverRunsText},
        {FirewallError::LoginRequired, FirewallError::LoginRequiredText},
        {FirewallError::OutsideCircle, FirewallError::OutsideCircleText},
        {FirewallError::CircleUnknown, FirewallError::CircleUnknownText},
        {FirewallError::RoleRefused, FirewallError::RoleRefusedText},
    };
    // A code missing from this table would be answered with an empty text.
    return refusal(code, kTexts.value(code));
}

const Circle *RequestGuard::circleOf(const SessionIdentity &identity, RequestExecutor &executor)
{
    const QString key = sessionKeyOf(identity);
    auto cached = m_circles.find(key);
    // A cached circle serves while it is younger than circleCacheMs on the monotonic clock, e.g.
    // one read at 10 000 ms with a 30 000 ms lifetime serves until 40 000 ms.
    if (cached != m_circles.end() && QDeadlineTimer::current().deadline() - cached->readAtMs <= m_settings.circleCacheMs)
        return &cached->circle;
    // A failed read returns null and leaves any stale entry in place, so the next call tries
    // again.
    std::optional<LoadedCircle> loaded = loadCircle(identity, executor, m_agencySides);
    if (!loaded)
        return nullptr;
    // insert replaces an older entry; the returned pointer stays valid only until the hash next
    // changes.
    return &m_circles.insert(key, std::move(*loaded))->circle;
}

std::optional<SessionIdentity> RequestGuard::identityOf(const QString &token)
{
    if (token.isEmpty())
        return std::nullopt;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const auto known = m_identities.constFind(token);
    // A cached identity is reused only until its own expiry; after that the token is verified
    // again.
    if (known != m_identities.constEnd() && known->expiresAt > now)
        return *known;
    std::optional<SessionIdentity> identity = m_settings.tokens->verify(token, now);
    if (identity) {
        // At the cap the whole cache is dropped at once rather than one entry evicted.
        if (m_identities.size() >= kKeptIdentities)
            m_identities.clear(); // a new day's tokens; the old ones are verified again when they come
        m_identities.insert(token, *identity);
    }
    return identity;
}

GuardVerdict RequestGuard::admit(const Envelope &envelope, RequestExecutor &executor)
{
    // Shape and identity are both resolved first, so every breach log line can name the
    // fingerprint and the login.
    const qx::sql::StatementShape &shape = shapeOf(envelope.query);
    const std::optional<SessionIdentity> identity = identityOf(envelope.sessionToken);
    const auto breach = [&](const QString &code, const QString &what) {
        const QString fingerprint = shape.ok ? QString::fromStdString(shape.fingerprint) : QStringLiteral("-");
        const QString who = QStringLiteral("%1 (login %2)").arg(envelope.peer, identity ? identity->loginId : QStringLiteral("-"));
        return this->breach(envelope, fingerprint, who, code, what);
    };

    // This check comes before the mode check, so a refused statement is blocked even when the
    // firewall is off.
    if (shape.ok && !shape.refusal.empty())
        return breach(FirewallError::NeverRuns, QString::fromStdString(shape.refusal));
    const AllowedShape *allowed = shape.ok ? m_settings.allowList->find(shape.text) : nullptr;
    // Off mode still weighs each statement by its allow-list entry; statements not on the list
    // count as Light.
    if (m_settings.mode == FirewallMode::Off) {
        GuardVerdict unguarded;
        unguarded.weight = allowed ? allowed->weight : Weight::Light;
        return unguarded;
    }
    // A shape that failed to parse is reported with its parse error.
    if (!allowed)
        return breach(FirewallError::NotAllowed,
                      shape.ok ? QStringLiteral("shape not on the allow-list") : QString::fromStdString(shape.error));
    GuardVerdict admitted;
    admitted.allowed = allowed;
    admitted.weight = allowed->weight;
    admitted.secretColumns = shape.secretColumns;
    // Logins need no session; the id and password values from the statement go to runLogin in
    // execute.
    if (isLogin(allowed->access)) {
        if (!hasProgramLoginConditions(allowed->access, shape))
            return breach(FirewallError::NotAllowed, QStringLiteral("a login with conditions of its own"));
        admitted.login = LoginAttempt{allowed->access, valueOf(shape, "COMID"), valueOf(shape, "PASSWD")};
        return admitted;
    }
    // BeforeLogin statements skip the role, credential and circle checks.
    if (allowed->access == Access::BeforeLogin)
        return admitted;
    if (!identity)
        return breach(FirewallError::LoginRequired, envelope.sessionToken.isEmpty()
                                                        ? QStringLiteral("no session token")
                                                        : QStringLiteral("invalid or expired session token"));
    // The allowed shape's role mask must contain the session's role bit.
    if (!(allowed->roles & roleBit(identity->role)))
        return breach(FirewallError::RoleRefused, QStringLiteral("%1 is not sent by this role").arg(QString::fromLatin1(allowed->name)));
    QString accountError;
    const std::optional<bool> credentialHolds = this->credentialHolds(*identity, executor, &accountError);
    // An unreadable account is the database's failure: it is refused only in protect mode and
    // never recorded as a breach.
    if (!credentialHolds)
        return unreadableAccount(*identity, accountError);
    if (!*credentialHolds)
        return breach(FirewallError::LoginRequired, QStringLiteral("the account was changed or suspended after its login"));
    admitted.session = identity;
    if (identity->role == SessionRole::RidersService)
        return admitted; // the riders' service works for every agency
    // Every role except the riders' service must have a readable circle, and each bound column
    // value must lie within it.
    const Circle *circle = circleOf(*identity, executor);
    if (!circle)
        return breach(FirewallError::CircleUnknown, QStringLiteral("the session's circle could not be read"));
    if (const auto outside = outsideCircle(identity->role, *circle, shape.columnValues))
        return breach(FirewallError::OutsideCircle, QStringLiteral("%1 = '%2' is outside the session's circle")
                                                        .arg(QString::fromStdString(outside->column),
                                                             QString::fromStdString(outside->value)));
    // Column values are kept only for shapes with a row owner, because checkRows in execute needs
    // them.
    if (allowed->owner != RowOwner::None)
        admitted.columnValues = shape.columnValues;
    return admitted;
}

// The worker reads an account once and again only after the database's
// credential counter moved, so a desk's polling costs no account read.
std::optional<bool> RequestGuard::credentialHolds(const SessionIdentity &identity, RequestExecutor &executor,
                                                  QString *error)
{
    // The epoch is refreshed first, so a moved counter clears the cache before the cache is
    // consulted.
    refreshCredentialEpoch(executor);
    const QString key = sessionKeyOf(identity);
    const auto known = m_credentials.constFind(key);
    // A cached credential that equals the token's needs no account read; a different cached
    // credential falls through to a fresh read.
    if (known != m_credentials.constEnd() && *known == identity.credential)
        return true;
    const AccountLookup account = readAccount(identity.role, identity.loginId, executor);
    if (!account.ok) {
        *error = account.error;
        return std::nullopt;
    }
    // At the cap the whole cache is cleared, as is done for identities.
    if (m_credentials.size() >= kKeptIdentities)
        m_credentials.clear();
    const QString current = credentialOf(account.account);
    m_credentials.insert(key, current);
    return current == identity.credential;
}

void RequestGuard::refreshCredentialEpoch(RequestExecutor &executor)
{
    // The first call always reads, because the timer starts invalid; after that the counter is
    // read at most once per credentialCheckMs.
    if (m_credentialEpochAge.isValid() && !m_credentialEpochAge.hasExpired(m_settings.credentialCheckMs))
        return;
    const ExecResult read = executor.run(QString::fromLatin1(qx::db::kCredentialEpochQuery));
    // Only a successful read of exactly one row yields an epoch; anything else counts as unknown.
    const QString epoch = read.ok && read.rows.size() == 1 ? read.rows.first().value(0) : QString();
    if (epoch.isEmpty() || epoch != m_credentialEpoch)
        m_credentials.clear(); // moved, or unknown: every account is read again
    m_credentialEpoch = epoch;
    m_credentialEpochAge.start();
}

// The database failed, not the peer: nothing to record as a breach.
GuardVerdict RequestGuard::unreadableAccount(const SessionIdentity &identity, const QString &error) const
{
    logLine(LogLevel::Warning, QStringLiteral("the account of session %1 could not be read: %2").arg(identity.loginId, error));
    // Outside protect mode the statement runs with a default verdict.
    if (m_settings.mode != FirewallMode::Protect)
        return {};
    return refusal(FirewallError::CircleUnknown, FirewallError::CircleUnknownText);
}

// A row of another store or agency answers as no row; the attempt is logged.
// Owners the database cannot read are its failure, not the peer's.
RowCheck RequestGuard::checkRows(const GuardVerdict &verdict, const Envelope &envelope, RequestExecutor &executor)
{
    // Only statements that have a row owner and come from a session other than the riders' service
    // are checked; everything else runs.
    if (!verdict.allowed || verdict.allowed->owner == RowOwner::None || !verdict.session
        || verdict.session->role == SessionRole::RidersService)
        return RowCheck::Run;
    const Circle *circle = circleOf(*verdict.session, executor);
    const std::optional<bool> owns =
        circle ? ownsRows(verdict.session->role, *circle, verdict.allowed->owner, verdict.columnValues, executor)
               : std::nullopt;
    const bool protect = m_settings.mode == FirewallMode::Protect;
    // true means the session owns the rows, false means a foreign row, and empty means the circle
    // or the owner could not be read.
    if (owns == true)
        return RowCheck::Run;
    const QString name = QString::fromLatin1(verdict.allowed->name);
    if (!owns) {
        logLine(LogLevel::Warning, QStringLiteral("the owner of the rows of %1 (login %2) could not be read")
                                       .arg(name, verdict.session->loginId));
        // Unknown owners stop the statement only in protect mode and are not recorded as breaches.
        return protect ? RowCheck::Unknown : RowCheck::Run;
    }
    const QString what = QStringLiteral("names a row of another store or agency");
    // A foreign row is recorded under the statement's allow-list name instead of a fingerprint.
    if (m_settings.record)
        m_settings.record->note(name, what, envelope.query);
    logLine(LogLevel::Warning, QStringLiteral("%1 statement %2 of %3 (login %4): %5")
                                   .arg(protect ? QStringLiteral("emptied") : QStringLiteral("detected"), name,
                                        envelope.peer, verdict.session->loginId, what));
    return protect ? RowCheck::Foreign : RowCheck::Run;
}

void RequestGuard::openSession(const SessionIdentity &session, GuardedResult &guarded, RequestExecutor &executor) const
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The token is signed with the credential the login read, which credentialHolds later
    // compares.
    guarded.sessionToken = m_settings.tokens->issue(session.role, session.loginId, session.credential, now);
    guarded.sessionLifetime = m_settings.tokens->lifetimeSeconds();
    if (m_settings.loginTokens.renewal)
        guarded.renewalToken = m_settings.loginTokens.renewal->issue(session, now, executor);
}

GuardedResult RequestGuard::execute(const GuardVerdict &verdict, const Envelope &envelope, RequestExecutor &executor)
{
    GuardedResult guarded;
    // The peer's address goes with the login for throttling; tokens are added only when runLogin
    // returns a session.
    if (verdict.login) {
        LoginOutcome outcome = runLogin(*verdict.login, envelope.query, executor, m_settings.loginTokens,
                                        {m_settings.loginThrottle, envelope.address});
        guarded.result = std::move(outcome.result);
        if (outcome.session)
            openSession(*outcome.session, guarded, executor);
    } else {
        switch (checkRows(verdict, envelope, executor)) {
        case RowCheck::Run:
            guarded.result = executor.run(envelope.query);
            break;
        // A foreign row answers as success with no rows and nothing affected.
        case RowCheck::Foreign:
            guarded.result.ok = true;
            guarded.result.errorCode = ServiceError::Ok;
            guarded.result.rowsAffected = 0;
            break;
        case RowCheck::Unknown:
            guarded.result.errorCode = FirewallError::CircleUnknown;
            guarded.result.errorMessage = FirewallError::CircleUnknownText;
            break;
        }
    }
    // Secret columns are blanked in every outcome, login results included.
    blankColumns(guarded.result, verdict.secretColumns);
    // Launch tokens are added only to the store list, only for a session and only when launch
    // tokens are configured; an unreadable circle leaves the list as it is.
    const bool storeList = verdict.allowed && verdict.allowed->access == Access::StoreList;
    if (storeList && verdict.session && m_settings.loginTokens.launch) {
        if (const Circle *circle = circleOf(*verdict.session, executor))
            putLaunchTokens(guarded.result, *circle, *m_settings.loginTokens.launch);
    }
    return guarded;
}

} // namespace qx::mw
