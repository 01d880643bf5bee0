/*
 * Sends the board's selected order to a rider. assign and change both run dispatch and differ only
 * in the compulsion type written, "1" or "2"; change first refuses the rider who already has the
 * order. dispatch holds the board's timer, sets the order's state through the board's guarded
 * change, posts to "/_callchk.php", and inserts the forced-assignment row before restoring the
 * timer. The web answer leaves through webAnswered, and the insert's outcome is reported as a
 * notice.
 */
#include "rider_assignment.h"
#include "agency/agency_board.h"
#include "core/envelopes.h"
#include "core/message_box.h"
#include "core/sql_text.h"
#include "core/web_poster.h"
#include "orderdesk/order_record.h"
#include "orderdesk/web_pages.h"
#include "core/statements/agency_statements.h"

namespace qx::agency {

namespace {
// These values go into the forced-assignment row as its compulsion type.
const QString ASSIGN_TYPE = QStringLiteral("1");
const QString CHANGE_TYPE = QStringLiteral("2");
} // namespace

RiderAssignment::RiderAssignment(AgencyBoard &board, Requests &requests, WebPoster &web,
                                 DeploymentSettings settings, QObject *parent)
    : NoticeSource(parent)
    , m_board(board)
    , m_requests(requests)
    , m_web(web)
    , m_settings(std::move(settings))
{
}

void RiderAssignment::assign(const QString &riderId)
{
    dispatch(riderId, ASSIGN_TYPE);
}

void RiderAssignment::change(const QString &riderId)
{
    // The comparison uses the rider on the board's current selection; a match only shows the
    // message.
    if (riderId == m_board.selection().riderId) {
        tell(QStringLiteral("변경하려는 기사가 같은기사입니다.\n다른기사를 선택하세요"));
        return;
    }
    dispatch(riderId, CHANGE_TYPE);
}

void RiderAssignment::dispatch(const QString &riderId, const QString &compulsionType)
{
    const Selection selection = m_board.selection();
    // Nothing happens without a selected order or a rider.
    if (selection.uid.isEmpty() || riderId.isEmpty())
        return;
    // holdTimer and restoreTimer bracket all three steps, so the board's timer is held while they
    // run.
    m_board.holdTimer();
    // The rider's application is asked whatever the guarded change found:
    // a changed order was reloaded and the request is still recorded.
    m_board.OrderChangeState(selection.uid, QString::number(orderdesk::StateAssigned), selection.state);
    notifyCallCheck();
    insertCompulsion(selection.uid, riderId, compulsionType);
    m_board.restoreTimer();
}

void RiderAssignment::notifyCallCheck()
{
    // The form is posted with an empty body; no answer means no signal.
    const std::optional<QByteArray> answer =
        m_web.postForm(orderdesk::managementPageUrl(m_settings, QStringLiteral("/_callchk.php")), QByteArray());
    if (answer)
        emit webAnswered(QString::fromUtf8(*answer));
}

void RiderAssignment::insertCompulsion(const QString &orderUid, const QString &riderId,
                                       const QString &compulsionType)
{
    // If fillSql gives nullopt, nothing is run. Otherwise the outcome is reported under
    // KEY_ORDER_CHANGE.
    const std::optional<QString> sql = fillSql(statements::ForcedAssignment.text(), {orderUid, riderId, compulsionType});
    if (sql)
        report(statementNotice(runStatement(m_requests, *sql, KEY_ORDER_CHANGE)));
}

} // namespace qx::agency
