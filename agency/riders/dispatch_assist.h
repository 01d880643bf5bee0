#pragma once
#include "agency/agency_session.h"
#include "core/notice.h"

#include <QList>
#include <QString>

namespace qx {
class Requests;
}

namespace qx::agency {

// An on-duty rider near the selected order's store.
struct NearbyRider {
    QString id, name;
    double km = 0;      // from the rider's last position to the store
    int openOrders = 0; // orders in states 5 to 7
};

// Dispatcher assist: the on-duty riders nearest to a store, so that the
// dispatcher can hand the selected order to one of them with one click.
// A read the server refuses is told through `notice`.
class DispatchAssist : public NoticeSource {
    Q_OBJECT
public:
    static constexpr int Shown = 3;

    DispatchAssist(AgencySession session, Requests &requests);

    // The nearest on-duty riders with a known position to the store at
    // "latitude,longitude"; none when the store has no position.
    QList<NearbyRider> nearest(const QString &storePosition);
    // The ranking alone: by distance, then by fewer open orders.
    static QList<NearbyRider> ranked(QList<NearbyRider> riders);

private:
    AgencySession m_session;
    Requests &m_requests;
};

} // namespace qx::agency
