#pragma once
#include "agency/agency_main.h"

#include <QList>
#include <QString>

namespace qx {
class ProgramStarter;
}

namespace qx::agency {

// "상점 오더접수" (`TfrmSubAgent`) without its widgets: the agency's stores
// with a keyword, and the store program started as the chosen store.
class StoreEntry {
public:
    StoreEntry(ProgramStarter &starter, QString programDirectory);

    // The stores whose name, phone and mobile run together contain the
    // keyword; all of them for an empty keyword.
    static QList<AgencyStore> filter(const QList<AgencyStore> &stores, const QString &keyword);
    // The store program's login parameter: COMID, a comma and the password
    // column as the store list carries it.
    static QString loginArgument(const AgencyStore &store);
    // The store program's file in the program's own folder.
    QString storeProgram() const;

    // "주문접수대행": false when the program could not be started.
    bool enterOnBehalf(const AgencyStore &store);

private:
    ProgramStarter &m_starter;
    QString m_programDirectory;
};

} // namespace qx::agency
