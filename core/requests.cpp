#include "requests.h"
#include "envelopes.h"
#include "paths.h"
#include "session.h"

namespace qx {

ChannelRequests::ChannelRequests(Tdm *const &dataModule, const TXMLLIST &templates, const TUSER_INFO &user)
    : m_dataModule(dataModule)
    , m_templates(templates)
    , m_user(user)
{
}

QString ChannelRequests::templateNamed(const char *name) const
{
    return templateText(m_templates, XMLDIRECTORY + QLatin1String(name) + QLatin1String(".XML"));
}

QStringList ChannelRequests::send(const QString &envelope, int timeoutMs) const
{
    QStringList pages;
    if (!m_dataModule || !m_dataModule->SendSock(envelope, pages, timeoutMs))
        return {};
    if (pages.isEmpty() || pages.first().trimmed().isEmpty())
        return {};
    return pages;
}

QString ChannelRequests::select(const QString &sql, int timeoutMs, const QString &userId)
{
    const QStringList pages = send(fillTemplate(templateNamed("SEL01"), userId, KEY_SELECT, sql), timeoutMs);
    return pages.isEmpty() ? QString() : pages.first();
}

QStringList ChannelRequests::selectPages(const QString &sql, int timeoutMs)
{
    return send(pagedSelectEnvelope(sql), timeoutMs);
}

QString ChannelRequests::pagedSelectEnvelope(const QString &sql) const
{
    return fillTemplate(templateNamed("SEL02"), {}, KEY_SELECT, sql);
}

QString ChannelRequests::execute(const QString &sql, const QString &clientKey)
{
    const QStringList pages =
        send(fillTemplate(templateNamed("QUERY"), m_user.ID, clientKey, sql), TIMEOUT_DEFAULT_MS);
    return pages.isEmpty() ? QString() : pages.first();
}

ChannelRequests &programRequests()
{
    static ChannelRequests channel(dm, GXML_DATA, GT_USERIF);
    return channel;
}

} // namespace qx
