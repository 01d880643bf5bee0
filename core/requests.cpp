/*
 * Fills request templates with the session token and sends them through the data module. The
 * session is renewed when its end is near, or after a refusal, and the request is then sent once
 * more. send rebuilds the envelope on each try so that a renewed token is used. renewSession first
 * tries a silent login with the renewal token, then asks the person at most once until a login
 * succeeds.
 */
#include "requests.h"
#include "envelopes.h"
#include "session.h"
#include "clock.h"
#include "log.h"
#include "sql_text.h"

#include <QScopedValueRollback>

namespace qx {

ChannelRequests::ChannelRequests(Tdm *const &dataModule, const TXMLLIST &templates, ProgramSession &session)
    : m_dataModule(dataModule)
    , m_templates(templates)
    , m_session(session)
{
}

QString ChannelRequests::templateNamed(const char *name) const
{
    return templateText(m_templates, QLatin1String(name));
}

void ChannelRequests::setRenewal(SessionRenewalPlan plan)
{
    m_renewal = std::move(plan);
    m_personAsked = false;
}

QStringList ChannelRequests::sendOnce(const QString &envelope, int timeoutMs) const
{
    QStringList pages;
    // A null data module or a send that SendSock refuses gives no pages. A request that fails on
    // the wire returns one empty page, which the blank check below treats as no answer.
    if (!m_dataModule || !m_dataModule->SendSock(envelope, pages, timeoutMs))
        return {};
    if (pages.isEmpty() || pages.first().trimmed().isEmpty())
        return {};
    return pages;
}

QStringList ChannelRequests::send(const std::function<QString()> &envelope, int timeoutMs)
{
    if (sessionEnding())
        renewSession();
    QStringList pages = sendOnce(envelope(), timeoutMs);
    // There is only one retry: a second refusal is returned as it came.
    if (!pages.isEmpty() && isSessionRefusal(pages.first()) && renewSession())
        pages = sendOnce(envelope(), timeoutMs);
    return pages;
}

// Renewed a few minutes ahead, so that no request meets the end itself.
bool ChannelRequests::sessionEnding() const
{
    constexpr qint64 kRenewAheadSeconds = 600;
    // With expiresAt 10000, renewal starts once now reaches 9400. An expiresAt of 0 means there is
    // no known end, and no renewal is planned.
    return m_renewal.login && !m_renewing && m_session.renewal.expiresAt > 0
        && clock().now().toSecsSinceEpoch() >= m_session.renewal.expiresAt - kRenewAheadSeconds;
}

bool ChannelRequests::renewSession()
{
    if (!m_renewal.login || m_renewing)
        return false;
    // The flag is held for the whole renewal, so requests made during it, such as those from the
    // login window, neither check the end nor renew again.
    const QScopedValueRollback renewing(m_renewing, true);
    if (renewSilently()) {
        m_personAsked = false;
        return true;
    }
    if (m_personAsked || !m_renewal.askPerson)
        return false;
    m_personAsked = true;
    const bool loggedIn = m_renewal.askPerson();
    // A failed login leaves the flag set, so later refusals stop asking until setRenewal or a
    // silent renewal clears it.
    m_personAsked = !loggedIn;
    return loggedIn;
}

bool ChannelRequests::renewSilently()
{
    if (m_session.renewal.token.isEmpty())
        return false;
    // If the login statement cannot be filled, the silent attempt ends without discarding the
    // renewal.
    const std::optional<QString> login = fillSql(m_renewal.login->text(), {m_session.user.ID, m_session.renewal.token});
    if (!login)
        return false;
    const QStringList pages = sendOnce(fillTemplate(templateNamed("SEL01"), {}, KEY_SELECT, m_session.token, *login), TIMEOUT_DEFAULT_MS);
    if (pages.isEmpty() || !keepSession(pages.first(), m_session.token, m_session.renewal)) {
        Log(QStringLiteral("dm[renewSession]:the session could not be renewed"));
        // A failed renewal discards the token, so later attempts skip the silent login and go
        // straight to asking the person.
        m_session.renewal = {};
        return false;
    }
    Log(QStringLiteral("dm[renewSession]:session renewed"));
    return true;
}

QString ChannelRequests::select(const QString &sql, int timeoutMs, const QString &userId)
{
    const QStringList pages =
        send([&] { return fillTemplate(templateNamed("SEL01"), userId, KEY_SELECT, m_session.token, sql); }, timeoutMs);
    return pages.isEmpty() ? QString() : pages.first();
}

QStringList ChannelRequests::selectPages(const QString &sql, int timeoutMs)
{
    return send([&] { return pagedSelectEnvelope(sql); }, timeoutMs);
}

QString ChannelRequests::pagedSelectEnvelope(const QString &sql) const
{
    return fillTemplate(templateNamed("SEL02"), {}, KEY_SELECT, m_session.token, sql);
}

QString ChannelRequests::execute(const QString &sql, const QString &clientKey)
{
    // Statements always go under the logged-in user's ID, while select's userId defaults to empty.
    const QStringList pages =
        send([&] { return fillTemplate(templateNamed("QUERY"), m_session.user.ID, clientKey, m_session.token, sql); }, TIMEOUT_DEFAULT_MS);
    return pages.isEmpty() ? QString() : pages.first();
}

} // namespace qx
