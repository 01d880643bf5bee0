#pragma once
// Decides, before a request's SQL runs, whether it may: the statement must
// be one statement of a kind the programs use (always), its shape must be on
// the allow-list, and it must run for a logged-in session within that
// session's circle, sent by a role that sends it, by an account whose
// credentials have not changed since its login (all enforced in `protect`
// mode, only logged in `detect` mode). Issues the session token when a login
// statement finds its user.
#include "allow_list.h"
#include "envelope.h"
#include "login_check.h"
#include "request_executor.h"
#include "session_circle.h"
#include "session_token.h"

#include <QCache>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

namespace qx::mw {

enum class FirewallMode { Off, Detect, Protect };
bool parseFirewallMode(const QString &text, FirewallMode *mode);

// Counts of statements that broke a rule, shared by all workers; tests and
// the benchmark read them.
class FirewallRecord {
public:
    void note(const QString &fingerprint, const QString &what, const QString &statement);
    int count() const { return m_count.load(); }
    QStringList recent() const; // the latest few: fingerprint, what and the statement's start
    QSet<QString> fingerprints() const; // of every statement noted (the first thousand kinds)

private:
    std::atomic_int m_count{0};
    mutable QMutex m_mutex;
    QStringList m_recent;
    QSet<QString> m_fingerprints;
};

struct GuardSettings {
    FirewallMode mode = FirewallMode::Protect;
    const AllowList *allowList = nullptr;
    const SessionTokens *tokens = nullptr;
    FirewallRecord *record = nullptr;
    int circleCacheMs = 30000;
    LoginTokens loginTokens;
    // How often a worker reads the database's credential counter; the
    // accounts it verified are read again once the counter moved (0: before
    // every statement).
    int credentialCheckMs = 250;
    LoginThrottle *loginThrottle = nullptr; // none: failed logins never back off
};

struct GuardVerdict {
    bool run = true;
    QString errorCode;    // when !run
    QString errorMessage;
    std::optional<LoginAttempt> login;      // the statement is a login
    std::optional<SessionIdentity> session; // the session that runs it
    const AllowedShape *allowed = nullptr;  // its shape, when the firewall found it
    Weight weight = Weight::Light;          // by its shape on the allow-list, in every mode
    std::vector<qx::sql::ColumnValue> columnValues; // for the row owner check
    std::vector<int> secretColumns;         // answered blank
};

// Whether a statement keyed by rows runs: on the session's own rows, as no
// row on another's, not at all when their owner could not be read.
enum class RowCheck { Run, Foreign, Unknown };

struct GuardedResult {
    ExecResult result;
    // Set when a login statement found its row: the session, how long it
    // lives, and the token that renews it.
    QString sessionToken;
    qint64 sessionLifetime = 0;
    QString renewalToken;
};

// One per worker thread (it caches circles without locking).
class RequestGuard {
public:
    explicit RequestGuard(GuardSettings settings);

    GuardVerdict admit(const Envelope &envelope, RequestExecutor &executor);
    // Runs an admitted statement: a login against the password hashes, a
    // statement keyed by rows only on the session's own rows, the store list
    // with launch tokens, any other as it is; password columns answer blank.
    GuardedResult execute(const GuardVerdict &verdict, const Envelope &envelope, RequestExecutor &executor);

private:
    using CachedCircle = LoadedCircle;
    const Circle *circleOf(const SessionIdentity &identity, RequestExecutor &executor);
    const qx::sql::StatementShape &shapeOf(const QString &query);
    std::optional<SessionIdentity> identityOf(const QString &token);
    GuardVerdict breach(const Envelope &envelope, const QString &fingerprint, const QString &who, const QString &code,
                        const QString &what);
    std::optional<bool> credentialHolds(const SessionIdentity &identity, RequestExecutor &executor, QString *error);
    void refreshCredentialEpoch(RequestExecutor &executor);
    void openSession(const SessionIdentity &session, GuardedResult &guarded, RequestExecutor &executor) const;
    GuardVerdict unreadableAccount(const SessionIdentity &identity, const QString &error) const;
    RowCheck checkRows(const GuardVerdict &verdict, const Envelope &envelope, RequestExecutor &executor);

    GuardSettings m_settings;
    QHash<QString, CachedCircle> m_circles;
    AgencySides m_agencySides;
    // The boards repeat their texts every 1.5 s; counted in characters.
    QCache<QString, qx::sql::StatementShape> m_shapes;
    qx::sql::StatementShape m_lastShape; // a text not worth a place in the cache
    QHash<QString, SessionIdentity> m_identities; // tokens already verified, until they expire
    QHash<QString, QString> m_credentials; // session key -> the account's credential version read
    QString m_credentialEpoch;             // as last read; the credentials above hold while it stays
    QElapsedTimer m_credentialEpochAge;
};

} // namespace qx::mw
