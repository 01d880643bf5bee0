#include "store_entry.h"
#include "core/log.h"
#include "core/program_starter.h"

#include <QDir>

namespace qx::agency {

namespace {
#ifdef Q_OS_WIN
const QString STORE_PROGRAM = QStringLiteral("QX_Shop.exe");
#else
const QString STORE_PROGRAM = QStringLiteral("QX_Shop");
#endif
} // namespace

StoreEntry::StoreEntry(ProgramStarter &starter, QString programDirectory)
    : m_starter(starter)
    , m_programDirectory(std::move(programDirectory))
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
    return QDir(m_programDirectory).filePath(STORE_PROGRAM);
}

bool StoreEntry::enterOnBehalf(const AgencyStore &store)
{
    if (store.comId.isEmpty())
        return false;
    // A missing program fails quietly for the user, as the shell would.
    const bool started = m_starter.start(storeProgram(), {loginArgument(store)}, m_programDirectory);
    if (!started)
        Log(QStringLiteral("frmSubAgent[주문접수대행]:cannot start ") + storeProgram());
    return started;
}

} // namespace qx::agency
