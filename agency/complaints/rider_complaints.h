#pragma once
#include "agency/agency_session.h"

#include <QDate>
#include <QList>
#include "core/notice.h"

#include <QObject>
#include <QString>

namespace qx {
class Requests;
}

namespace qx::agency {

// A row of the complaint grid.
struct Complaint {
    QString uid, riderId, riderName, company, written, message;
};

// The complaint log "기사 민원 관리" (`TfrmRiderComplaint`) without its
// widgets: list by period, rider ID and exact name, entry and deletion.
class RiderComplaints : public NoticeSource {
    Q_OBJECT
public:
    RiderComplaints(AgencySession session, Requests &requests, QObject *parent = nullptr);

    // The search boxes.
    QDate startDate, endDate;
    QString riderId, riderName;

    // "조회": the list for the boxes; false when the request failed.
    bool search();
    // "민원입력": needs a rider; reloads only when the server took the row.
    bool enter(const QString &memo);
    // "민원삭제" of the selected row's UID; empty when no row is selected.
    bool remove(const QString &uid);

    const QList<Complaint> &complaints() const { return m_complaints; }

signals:
    void complaintsChanged();

private:
    bool execute(const std::optional<QString> &sql);

    AgencySession m_session;
    Requests &m_requests;
    QList<Complaint> m_complaints;
};

} // namespace qx::agency
