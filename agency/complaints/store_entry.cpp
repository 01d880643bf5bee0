/*
 * Opens the store program logged in as a chosen store, on the agency's behalf. filter narrows the
 * store list by keyword. launchToken asks the server for a one-time value for the agency and store
 * pair. enterOnBehalf substitutes that value for the password and starts the store program found
 * by storeProgram, passing "comId,password" as its only argument. Each failure is logged and
 * reported as a distinct Outcome.
 */
#include "store_entry.h"
#include "core/envelopes.h"
#include "core/log.h"
#include "core/program_starter.h"
#include "core/requests.h"
#include "core/sql_text.h"
#include "core/statements/agency_statements.h"

#include <QDir>
#include <QFileInfo>

namespace qx::agency {

namespace {
#ifdef Q_OS_WIN
const QString STORE_PROGRAM = QStringLiteral("QX_Shop.exe");
#else
const QString STORE_PROGRAM = QStringLiteral("QX_Shop");
#endif
} // namespace

StoreEntry::StoreEntry(ProgramStarter &starter, Requests &requests, QString agencyId, QStringList programFolders)
    : m_starter(starter)
    , m_requests(requests)
    , m_agencyId(std::move(agencyId))
    , m_programFolders(std::move(programFolders))
{
}

QList<AgencyStore> StoreEntry::filter(const QList<AgencyStore> &stores, const QString &keyword)
{
    QList<AgencyStore> shown;
    for (const AgencyStore &store : stores)
        if (keyword.isEmpty() || (store.name + store.tel + store.hTel).contains(keyword))
            shown << store;
    return shown;
}

QString StoreEntry::loginArgument(const AgencyStore &store)
{
    return store.comId + QLatin1Char(',') + store.password;
}

QString StoreEntry::storeProgram() const
{
    for (const QString &folder : m_programFolders) {
        const QString program = QDir(folder).filePath(STORE_PROGRAM);
        if (QFileInfo(program).isFile())
            return program;
    }
    // When no folder holds the program, the path in the first folder is still returned, so the
    // start attempt fails there rather than here.
    return QDir(m_programFolders.value(0)).filePath(STORE_PROGRAM);
}

std::optional<QString> StoreEntry::launchToken(const QString &storeId)
{
    const std::optional<QString> sql = fillSql(statements::AgencyStoreLaunchToken.text(), {m_agencyId, storeId});
    // If the statement cannot be filled, an empty answer list goes to readAnswer instead of a
    // request.
    const AnswerRecords answer = readAnswer(sql ? QStringList{m_requests.select(*sql)} : QStringList());
    // The token is field 1 of the first record; no record or an empty field means no token.
    if (!reportRead(answer) || answer->isEmpty() || answer->first().value(1).isEmpty())
        return std::nullopt;
    return answer->first().value(1);
}

StoreEntry::Outcome StoreEntry::enterOnBehalf(const AgencyStore &store)
{
    if (store.comId.isEmpty())
        return Outcome::NoStore;
    const std::optional<QString> token = launchToken(store.comId);
    if (!token) {
        Log(QStringLiteral("frmSubAgent[주문접수대행]:no launch token for ") + store.comId);
        return Outcome::NoLaunchToken;
    }
    AgencyStore loggedIn = store;
    // The token replaces the stored password only in this copy, which is what loginArgument then
    // sends.
    loggedIn.password = *token;
    // The program starts with the first program folder as its working folder.
    if (!m_starter.start(storeProgram(), {loginArgument(loggedIn)}, m_programFolders.value(0))) {
        Log(QStringLiteral("frmSubAgent[주문접수대행]:cannot start ") + storeProgram());
        return Outcome::CannotStart;
    }
    return Outcome::Started;
}

} // namespace qx::agency
