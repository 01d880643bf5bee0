#pragma once
#include "agency/agency_main.h"

#include <QList>
#include <QString>
#include <optional>

namespace qx {
class ProgramStarter;
class Requests;
}

namespace qx::agency {

// "상점 오더접수" (`TfrmSubAgent`) without its widgets: the agency's stores
// with a keyword, and the store program started as the chosen store. A
// read the server refuses is told through `notice`.
class StoreEntry : public NoticeSource {
    Q_OBJECT
public:
    enum class Outcome {
        Started,
        NoStore,       // no store chosen
        NoLaunchToken, // the middleware gave no launch token for the store
        CannotStart,   // the store program did not start
    };

    // `programFolders`: where the store program is looked for, in order; the
    // first is the working folder it starts in.
    StoreEntry(ProgramStarter &starter, Requests &requests, QString agencyId, QStringList programFolders);

    // The stores whose name, phone and mobile run together contain the
    // keyword; all of them for an empty keyword.
    static QList<AgencyStore> filter(const QList<AgencyStore> &stores, const QString &keyword);
    // The store program's login parameter: COMID, a comma and the password
    // column, which carries the store's launch token.
    static QString loginArgument(const AgencyStore &store);
    // The store program's file in the first folder that holds it; in the
    // first folder when none does.
    QString storeProgram() const;

    // A fresh one-time launch token for one of the agency's stores; nullopt
    // when the middleware answers none.
    std::optional<QString> launchToken(const QString &storeId);

    // "주문접수대행": the store program logged in with a launch token asked
    // for this entry, since each token opens one session and expires.
    Outcome enterOnBehalf(const AgencyStore &store);

private:
    ProgramStarter &m_starter;
    Requests &m_requests;
    QString m_agencyId;
    QStringList m_programFolders;
};

} // namespace qx::agency
