#pragma once
#include "core/settings.h"

#include "core/notice.h"

#include <QObject>
#include <QString>

namespace qx {
class Requests;
class WebPoster;
}

namespace qx::agency {

class AgencyBoard;

// Hands the board's selected order to a rider ("기사배정") or to another
// rider ("기사변경"): the order goes back to state 5 without a rider, the web
// server is told to check its calls, and a forced-assignment row asks the
// rider's application to take it. The accepted rider reaches the board
// through its own reloads.
class RiderAssignment : public NoticeSource {
    Q_OBJECT
public:
    RiderAssignment(AgencyBoard &board, Requests &requests, WebPoster &web, DeploymentSettings settings,
                    QObject *parent = nullptr);

    void assign(const QString &riderId);
    void change(const QString &riderId);

signals:
    // The answer of "/_callchk.php", kept only for a look in a hidden memo.
    void webAnswered(const QString &answer);

private:
    void dispatch(const QString &riderId, const QString &compulsionType);
    void notifyCallCheck();
    void insertCompulsion(const QString &orderUid, const QString &riderId, const QString &compulsionType);

    AgencyBoard &m_board;
    Requests &m_requests;
    WebPoster &m_web;
    DeploymentSettings m_settings;
};

} // namespace qx::agency
