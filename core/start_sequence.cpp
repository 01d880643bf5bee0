/*
 * Runs the start steps both programs share against one ProgramContext: file preparation, then
 * templates, server address, user settings and login, and finally hands out the start-up load's
 * job. The login controller's notices are passed on as this object's own.
 */
#include "start_sequence.h"

#include <QFileInfo>

namespace qx {

// m_login is built from m_hooks, which works only because m_hooks is declared, and so initialized,
// before m_login.
StartSequence::StartSequence(ProgramContext &context, StartHooks hooks)
    : m_context(context)
    , m_hooks(std::move(hooks))
    , m_login(m_hooks.program, m_hooks.login, context.settings, context.login())
{
    connect(&m_login, &NoticeSource::notice, this, &NoticeSource::notice);
}

void StartSequence::prepareFiles()
{
    preparePaths(m_context.paths);
    swapDeliveredUpdater(m_context.paths.directory, m_hooks.installedUpdater);
}

void StartSequence::readTemplates()
{
    const QString path = m_context.paths.templatesFile();
    // A missing file is only told. The read still runs, and its result replaces the templates.
    if (!QFileInfo::exists(path))
        tell(MissingTemplatesText);
    m_context.templates = qx::readTemplates(path);
}

void StartSequence::setServerAddress()
{
    const DeploymentSettings deployment = DeploymentSettings::load(m_context.settings);
    m_context.channel.setServer(deployment.serverHost, m_hooks.serverPort(), deployment.connectTimeoutMs);
}

void StartSequence::readUserSettings()
{
    m_context.userSet = readUserSet(m_context.settings);
}

bool StartSequence::logIn(const QStringList &arguments, const std::function<void(LoginController &)> &showLoginWindow,
                          const std::function<bool(LoginController &)> &askPersonAgain)
{
    readTemplates();
    setServerAddress();
    readUserSettings();
    // arguments[0] is the program itself.
    presetLoginFromArgument(arguments.value(1), m_context.session.user);
    if (!m_login.func_Login([this, &showLoginWindow] { showLoginWindow(m_login); }))
        return false;
    // askPersonAgain is copied into the renewal, since the reference passed in does not outlive
    // this call.
    m_context.requests.setRenewal({m_hooks.renewalLogin, [this, askPersonAgain] { return askPersonAgain(m_login); }});
    return true;
}

StartupLoadJob StartSequence::startupLoad()
{
    return {m_hooks.program, m_context.requests, m_context.session.user, m_context.lists};
}

} // namespace qx
