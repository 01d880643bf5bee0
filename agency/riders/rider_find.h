#pragma once
#include "agency/agency_session.h"
#include "core/notice.h"

#include <QList>
#include <QString>

namespace qx {
class Requests;
}

namespace qx::agency {

// A row of the rider search.
struct FoundRider {
    QString uid, company, id, name, tel; // tel formatted
};

// The rider search "기사검색" (`TfrmRiderFind`) without its widgets: the
// agency's riders, or those whose ID, name or phone equals the keyword.
// A read the server refuses is told through `notice`.
class RiderFind : public NoticeSource {
    Q_OBJECT
public:
    RiderFind(AgencySession session, Requests &requests);

    // Empty when the request fails.
    QList<FoundRider> search(const QString &keyword);

    // Row click: the result the caller reads after "확인".
    void choose(const FoundRider &rider);
    QString id() const { return m_id; }
    QString name() const { return m_name; }

private:
    AgencySession m_session;
    Requests &m_requests;
    QString m_id, m_name;
};

} // namespace qx::agency
