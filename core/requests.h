#pragma once
#include "core/request_channel.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace qx::statements {
struct NamedStatement;
}

namespace qx {

struct TXMLLIST;
struct ProgramSession;

// The three request operations a screen sends through. Controllers receive
// one in their constructor: the program passes its channel, a test may pass
// another channel or its own double, and two desks can share one process.
class Requests {
public:
    virtual ~Requests() = default;
    // A select through the "SEL01" template; the answer page, empty without an answer.
    virtual QString select(const QString &sql, int timeoutMs = TIMEOUT_DEFAULT_MS, const QString &userId = {}) = 0;
    // A paged select through "SEL02"; the pages in order, none without an answer.
    virtual QStringList selectPages(const QString &sql, int timeoutMs = TIMEOUT_DEFAULT_MS) = 0;
    // A statement through "QUERY" under the logged-in user; the answer page.
    virtual QString execute(const QString &sql, const QString &clientKey) = 0;
};

// How a session renews itself when the middleware refuses it (8103) or its
// end draws near: the login statement it opened with, sent again with the
// renewal token in place of the password; when that fails, `askPerson`
// (the login window with the ID filled in), once until a login succeeds.
struct SessionRenewalPlan {
    const statements::NamedStatement *login = nullptr; // none: the session never renews
    std::function<bool()> askPerson;                   // true when the person logged in again
};

// Requests filled from a template store and sent through a data module under
// a session, whose token each envelope carries. The data module is read at
// each request: a test may point it elsewhere. A refused session is renewed
// (its token and renewal replaced) and the request sent once more.
class ChannelRequests final : public Requests {
public:
    ChannelRequests(Tdm *const &dataModule, const TXMLLIST &templates, ProgramSession &session);

    void setRenewal(SessionRenewalPlan plan);

    QString select(const QString &sql, int timeoutMs = TIMEOUT_DEFAULT_MS, const QString &userId = {}) override;
    QStringList selectPages(const QString &sql, int timeoutMs = TIMEOUT_DEFAULT_MS) override;
    QString execute(const QString &sql, const QString &clientKey) override;

    // The envelope selectPages sends for `sql`.
    QString pagedSelectEnvelope(const QString &sql) const;

private:
    QString templateNamed(const char *name) const;
    // `envelope` is filled at each try: a renewal changes the session token.
    QStringList send(const std::function<QString()> &envelope, int timeoutMs);
    QStringList sendOnce(const QString &envelope, int timeoutMs) const;
    bool sessionEnding() const;
    bool renewSession();
    bool renewSilently();

    Tdm *const &m_dataModule;
    const TXMLLIST &m_templates;
    ProgramSession &m_session;
    SessionRenewalPlan m_renewal;
    bool m_renewing = false;
    bool m_personAsked = false;
};

} // namespace qx
