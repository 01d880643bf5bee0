#include "board_controller.h"
#include "core/clock.h"
#include "core/envelopes.h"
#include "core/log.h"
#include "core/message_box.h"
#include "core/paths.h"
#include "core/request_channel.h"
#include "core/settings.h"
#include "core/sql_text.h"
#include "core/utilities.h"
#include "orderdesk/order_record.h"
#include "store/time_window.h"

#include <QFile>
#include <algorithm>

namespace qx::store {

namespace od = qx::orderdesk;

namespace {

const QString CHANGE_CHECK = QStringLiteral(
    "SELECT STATE4, STATE6, STATE8, STATE9, FAST, SLOW, ETCCNT  FROM C_COMPANY_COUNT  WHERE STORE_ID='%S'");

const QString BOARD_QUERY = QStringLiteral(
    "SELECT A.UID,A.ORDER_STATE,CONVERT(VARCHAR(16), A.WDATE, 120),A.ORDER_LENGTH,SUBSTRING(CONVERT(VARCHAR(10), "
    "A.WDATE, 120),3,8) AS WDATE,SUBSTRING(CONVERT(VARCHAR(16), A.WDATE, 120), 12,5) AS WTIME,A.DELIVERY_FEE,"
    "A.ARRIVE_CUSTOM_ADDR,A.ARRIVE_CUSTOM_ADDR2,A.EM_TEL,A.ORDER_PRODUCT,A.ORDER_SPEED,C.D_NAME AS RIDER_NAME,"
    "C.D_TEL AS RIDER_TEL,A.PRODUCT_FEE,A.ORDER_BUY_TYPE,A.ORDER_BUY_TYPE_REAL,A.ORDER_BUY_CASH,"
    "SUBSTRING(CONVERT(VARCHAR(16), A.WORKING_TIME, 120), 12,5) AS WORKING_TIME,SUBSTRING(CONVERT(VARCHAR(16), "
    "A.PICKUP_TIME, 120), 12,5) AS PICKUP_TIME,SUBSTRING(CONVERT(VARCHAR(16), A.FINISH_TIME, 120), 12,5) AS "
    "FINISH_TIME,A.DELIVERY_MEMO,A.ORDER_M4A,A.CANCEL_CTYPE, A.ARRIVE_CUSTOM_POSITION, A.ARRIVE_CUSTOM, "
    "SUBSTRING(CONVERT(VARCHAR(16), A.ORDER_WAIT_TIME, 120), 12,5) AS WAIT_TIME  FROM ORDERS A INNER JOIN "
    "C_COMPANY B ON A.STORE_ID=B.COMID LEFT OUTER JOIN C_DRIVER C ON A.RIDER_ID=C.D_ID WHERE A.UID>0 AND "
    "A.STORE_ID='%S' AND A.WDATE BETWEEN '%S' AND '%S'");

const char *const PANE_NAMES[10] = {"대기:", "보류:", "예약:", "접수:", "배차:", "진행:", "픽업:", "종료:", "취소:", "문의:"};

bool soundsMuted(bool boardMute)
{
    return boardMute || GT_USERSET.MuteSound == QLatin1String("1");
}

} // namespace

BoardController::BoardController(BoardSession session, QObject *parent)
    : QObject(parent)
    , m_session(std::move(session))
{
    stateToggles.fill(true);
    tmr_Search.setInterval(SearchIntervalMs);
    connect(&tmr_Search, &QTimer::timeout, this, &BoardController::tick);
    proc_SetWorktime();
}

void BoardController::setAllStates(bool pressed)
{
    allStates = pressed;
    if (pressed)
        stateToggles.fill(true);
    else
        std::fill(stateToggles.begin() + 1, stateToggles.end(), false);
    m_progressOnly = false;
}

void BoardController::setStateToggle(int state, bool down)
{
    if (state < 1 || state > 10)
        return;
    stateToggles[state - 1] = down;
    allStates = std::all_of(stateToggles.begin(), stateToggles.end(), [](bool on) { return on; });
}

void BoardController::setProgressOnly(bool on)
{
    if (on) {
        m_savedToggles = stateToggles;
        for (int i = 0; i < 10; ++i)
            stateToggles[i] = i < od::StateFinished - 1;
    } else {
        if (m_savedToggles)
            stateToggles = *m_savedToggles;
        else
            stateToggles.fill(true);
        m_savedToggles.reset();
    }
    m_progressOnly = on;
    allStates = std::all_of(stateToggles.begin(), stateToggles.end(), [](bool down) { return down; });
    proc_ManualSearch();
}

void BoardController::setAutomatic(bool automatic)
{
    m_automatic = automatic;
    if (automatic) {
        proc_SetWorktime();
        proc_ManualSearch();
    } else {
        tmr_Search.stop();
    }
}

bool BoardController::acceptStartDate(const QDate &date)
{
    const QDate today = clock().now().date();
    forgetLoad();
    tmr_Search.stop();
    if (date < today.addDays(-31)) {
        GMessagebox(QStringLiteral("과거건은 과거내역에서 조회하세요"), QStringLiteral("I"));
        startDate = today;
        return false;
    }
    startDate = date;
    return true;
}

void BoardController::choosePeriod(bool yesterday)
{
    proc_SetWorktime();
    if (yesterday) {
        startDate = startDate.addDays(-1);
        endDate = endDate.addDays(-1);
    }
    proc_ManualSearch();
}

QString BoardController::filterSignature() const
{
    if (allStates)
        return QStringLiteral("A");
    QString signature;
    for (bool down : stateToggles)
        signature += down ? QLatin1Char('1') : QLatin1Char('0');
    return signature;
}

void BoardController::proc_SetWorktime()
{
    // The operating day: the agency's opening to closing time around now.
    const QDateTime now = clock().now();
    const TimeWindow window = placeWindow(now, m_session.openHour, m_session.openMinute, m_session.closeHour,
                                          m_session.closeMinute, m_session.openHour > m_session.closeHour)
                                  .value_or(TimeWindow{QDateTime(now.date(), QTime(0, 0)), QDateTime(now.date(), QTime(23, 59))});
    startDate = window.start.date();
    endDate = window.end.date();
    startHour = window.start.time().hour();
    endHour = window.end.time().hour();
    m_osDate = startDate.toString(QStringLiteral("yyyy-MM-dd"));
}

void BoardController::forgetLoad()
{
    gs_olddata.clear();
    gsl_OldData.clear();
}

void BoardController::proc_AutoSearch()
{
    m_automatic = startDate.toString(QStringLiteral("yyyy-MM-dd")) == m_osDate;
    const QString start = startDate.toString(QStringLiteral("yyyy-MM-dd ")) + QStringLiteral("%1:00:00").arg(startHour, 2, 10, QLatin1Char('0'));
    const QString end = endDate.toString(QStringLiteral("yyyy-MM-dd ")) + QStringLiteral("%1:59:59").arg(endHour, 2, 10, QLatin1Char('0'));
    const QString signature = filterSignature() + start + end;
    if (signature != gsCheck)
        forgetLoad();

    const QString answer = GTx_Select(*fillSql(CHANGE_CHECK, {m_session.storeId}));
    if (answer.isEmpty() || answer != gs_olddata) {
        gs_olddata = answer;
        gsCheck = signature;
        fullLoad(start, end, m_timerDriven);
    } else if (++m_quietSteps >= QuietStepsPerMinute) {
        proc_load_Grid();
        m_quietSteps = 0;
    }
    if (m_automatic)
        tmr_Search.start();
}

bool BoardController::fullLoad(const QString &start, const QString &end, bool timerDriven)
{
    m_counts = {};
    scb_AllList.clear();
    m_rows.clear();
    slPlay.clear();
    m_waiting.clear();
    m_quietSteps = 0;

    gsl_OldData = GTx_SelectPages(*fillSql(BOARD_QUERY, {m_session.storeId, start, end}), TIMEOUT_BOARD_MS);
    for (int i = 0; i < gsl_OldData.size(); ++i) {
        const QString &page = gsl_OldData[i];
        const AnswerPage answer = readAnswerPage(page);
        setMessage(QStringLiteral("로드중[ %1 / %2 ]").arg(i + 1).arg(answer.pageCount));
        if (!answer.isXml()) {
            QFile dump(LOGDATADIRECTORY + QStringLiteral("sList.xml"));
            if (dump.open(QIODevice::WriteOnly | QIODevice::Truncate))
                dump.write(page.toUtf8());
            Log(QStringLiteral("XML PARSING ERROR"));
            break;
        }
        if (!answer.succeeded()) {
            GMessagebox(answer.error, QStringLiteral("ZEMKE"));
            break;
        }
        const QDateTime arrivedAt = clock().now();
        for (const QString &record : answer.records)
            addRecord(GetTextSeperation(RecordSeparator, record), arrivedAt, timerDriven);
    }
    std::sort(m_rows.begin(), m_rows.end(),
              [](const BoardRow &a, const BoardRow &b) { return a.uid.toLongLong() > b.uid.toLongLong(); });
    setMessage(QString());
    emit rowsReset();
    emit panesChanged();

    if (timerDriven && playSound)
        for (const QString &wave : std::as_const(slPlay))
            playSound(wave.toInt());
    slPlay.clear();
    if (waitingOrdersChanged)
        waitingOrdersChanged(m_waiting);
    if (scb_AllList.size() != m_rows.size()) {
        proc_ManualSearch();
        return false;
    }
    return true;
}

void BoardController::addRecord(const QStringList &record, const QDateTime &arrivedAt, bool timerDriven)
{
    if (!passesFilter(record, currentFilter()))
        return;
    const BoardRow row = buildRow(record, arrivedAt);
    if (row.state == od::StateWaiting)
        m_waiting << WaitingOrder{row.uid, row.customerPhone, record.value(F_CUSTOMER), record.value(F_ADDR),
                                  record.value(F_ADDR2), record.value(F_LENGTH), record.value(F_DELIVERY_FEE),
                                  record.value(F_PRODUCT), record.value(F_PRODUCT_FEE), record.value(F_MEMO)};
    if (row.state >= 1 && row.state <= 10)
        ++m_counts.perState[row.state - 1];
    ++m_counts.rows;
    if (row.state == od::StateFinished)
        m_counts.finishedFees += row.deliveryFee;

    const QStringList sounds = m_memory.observe(row);
    if (timerDriven && !soundsMuted(m_muted))
        for (const QString &sound : sounds)
            if (!slPlay.contains(sound))
                slPlay.insert(std::lower_bound(slPlay.begin(), slPlay.end(), sound), sound);
    scb_AllList.insert(row.uid);
    m_rows << row;
}

BoardFilter BoardController::currentFilter() const
{
    BoardFilter filter;
    filter.states = filterSignature();
    filter.cash = cash;
    filter.card = card;
    filter.online = online;
    filter.destination = destinationFilter.trimmed();
    filter.customerPhone = phoneFilter.trimmed();
    filter.rider = riderFilter.trimmed();
    return filter;
}

void BoardController::proc_ManualSearch()
{
    forgetLoad();
    m_memory.clear();
    m_timerDriven = false;
    if (waitingOrdersChanged)
        waitingOrdersChanged({});
    proc_AutoSearch();
}

void BoardController::proc_load_Grid()
{
    for (BoardRow &row : m_rows)
        advanceMinute(row);
    emit rowsReset();
}

void BoardController::tick()
{
    ++m_tickCount;
    tmr_Search.stop();
    m_timerDriven = true;
    proc_AutoSearch();
    if (m_tickCount % 5 == 0 && delayCheck)
        delayCheck();
    if (m_tickCount >= 10) {
        m_tickCount = 0;
        proc_SetWorktime();
    }
}

void BoardController::pauseTimer()
{
    tmr_Search.stop();
}

void BoardController::resumeTimer()
{
    if (m_automatic)
        tmr_Search.start();
}

bool BoardController::readState(const QString &uid, QString &state)
{
    const std::optional<QString> sql = od::stateSelectStatement(uid);
    if (!sql)
        return false;
    const AnswerRecords answer = readAnswer({GTx_Select(*sql)});
    if (!answer.ok() || answer.records.isEmpty())
        return false;
    state = answer.records.first().value(0);
    return true;
}

bool BoardController::cancelOrder(int rowIndex)
{
    if (rowIndex < 0 || rowIndex >= m_rows.size())
        return false;
    const BoardRow &row = m_rows[rowIndex];
    pauseTimer();
    const QString question = QStringLiteral("고객:[") + row.customerPhone + QStringLiteral("]상품:[")
        + row.record.value(F_PRODUCT) + QStringLiteral("]\n오더를 취소하시겠습니까?");
    bool cancelled = false;
    const std::optional<QString> statement = od::storeCancelStatement(row.uid);
    if (!statement) {
        Log(QStringLiteral("func_Order_Cancel[JON]:Uid:") + row.uid);
    } else if (GMessagebox(question, QStringLiteral("Q")) == mrOk) {
        QString state;
        if (readState(row.uid, state) && od::stateCodeOf(state) >= od::StateAssigned) {
            GMessagebox(QStringLiteral("접수상태가 아닙니다."), QStringLiteral("E"));
        } else if (executeStatement(*statement, KEY_STORE_ORDER)) {
            cancelled = true;
            if (playSound)
                playSound(2);
            proc_ManualSearch();
        }
    }
    resumeTimer();
    return cancelled;
}

bool BoardController::settle(int rowIndex)
{
    if (rowIndex < 0 || rowIndex >= m_rows.size())
        return false;
    BoardRow &row = m_rows[rowIndex];
    const std::optional<od::SettlementStep> step = od::settlementStepFor(row.settlement);
    const std::optional<QString> statement = step ? od::settlementStatement(step->buyCash, row.uid) : std::nullopt;
    if (!statement)
        return false;
    pauseTimer();
    bool settled = false;
    if (GMessagebox(step->question, QStringLiteral("Q")) == mrOk && executeStatement(*statement, KEY_STORE_ORDER)) {
        row.settlement = step->newText;
        row.record[F_BUY_CASH] = step->buyCash;
        settled = true;
        emit rowChanged(rowIndex);
    }
    resumeTimer();
    return settled;
}

QStringList BoardController::statusPanes() const
{
    QStringList panes{QStringLiteral("전체:") + QString::number(m_counts.rows)};
    for (int i = 0; i < 10; ++i)
        panes << QString::fromUtf8(PANE_NAMES[i]) + QString::number(m_counts.perState[i]);
    panes << QStringLiteral("콜비:") + formatMoney(m_counts.finishedFees) + QStringLiteral("원");
    return panes;
}

void BoardController::setMessage(const QString &text)
{
    m_message = text;
    emit messageChanged(text);
}

} // namespace qx::store
