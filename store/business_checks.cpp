/*
 * Runs the store's business checks over the request channel and the agency's web endpoint. Results
 * go into the shared TUSER_INFO session and into gauge label structs, which views pick up on
 * gaugesChanged and quickEntryChanged. checkAcceptance is the gate before an order: opening hours,
 * then call count, then remaining charge. Each step fills session fields that refusalMessage later
 * quotes. Queries go through select, while read also records whether any read went unanswered
 * since checkAcceptance cleared that flag. The over-work timer reloads surcharges with the search
 * timer paused; the blink timer is started and stopped by showLoadState.
 */
#include "business_checks.h"
#include "core/message_box.h"

#include "management_pages.h"
#include "select_records.h"
#include "core/sound_player.h"
#include "core/time_window.h"
#include "core/web_poster.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/session.h"
#include "core/sql_text.h"
#include "core/statements/store_statements.h"

#include <QLocale>

namespace qx::store {

namespace {

const QColor Green(0x00, 0x80, 0x00);
const QColor Blue(0x00, 0x00, 0xFF);
const QColor Red(0xFF, 0x00, 0x00);
const QColor Gray(0x80, 0x80, 0x80);
const QColor Amber(0xFF, 0x8C, 0x00);

// proc_Delay_color compares the label text against these strings to decide which colour to blink.
const QString Smooth = QStringLiteral("원활");
const QString Delayed = QStringLiteral("지연");
const QString Overloaded = QStringLiteral("폭주");

// Parses trimmed text; anything that is not an integer, including empty text, gives 0. Example: "
// 12 " gives 12 and "1.5" gives 0.
int integerOrZero(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Same rule for amounts: "1500.5" gives 1500.5, while "" or "abc" gives 0.
double moneyOrZero(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0;
}

QString orZero(const QString &text)
{
    // An empty field becomes "00", so the session's hour fields always hold text for isOpenAt and
    // for the refusal message.
    return text.isEmpty() ? QStringLiteral("00") : text;
}

// Whole won as plain decimal text.
QString moneyText(double won)
{
    // Rounds to the nearest whole won with no separators: 1234.5 gives "1235".
    return QString::number(qRound64(won));
}

void hide(GaugeLabel &label)
{
    label.text.clear();
    label.visible = false;
}

void show(GaugeLabel &label, const QString &text)
{
    label.text = text;
    label.visible = true;
}

} // namespace

QString moneyGaugeText(double won)
{
    // The English locale groups thousands with commas: 15000.4 gives "15,000".
    return QLocale(QLocale::English).toString(qRound64(won));
}

BusinessChecks::BusinessChecks(TUSER_INFO &session, Requests &requests, ProgramSounds &sounds, WebPoster &web,
                               QString webBase, QObject *parent)
    : NoticeSource(parent)
    , m_session(session)
    , m_requests(requests)
    , m_sounds(sounds)
    , m_web(web)
    , m_webBase(std::move(webBase))
{
    // Only the intervals are set here; neither timer is started.
    m_overWorkTimer.setInterval(OverWorkIntervalMs);
    m_blinkTimer.setInterval(BlinkIntervalMs);
    connect(&m_overWorkTimer, &QTimer::timeout, this, &BusinessChecks::tmr_OverWorkTimer);
    connect(&m_blinkTimer, &QTimer::timeout, this, &BusinessChecks::Timer1Timer);
}

bool BusinessChecks::func_OperatingHour()
{
    // read is used here, so a missing answer marks the gate's check as unanswered. No answer and
    // no rows both count as closed.
    const auto records = read(*fillSql(statements::StoreAgencyHours.text(), {m_session.AgencyID}));
    if (!records || records->isEmpty())
        return false;
    const QStringList &fields = records->first();
    m_session.AgencyOperatingSHour = orZero(fields.value(0));
    m_session.AgencyOperatingEHour = orZero(fields.value(1));
    m_session.AgencyOperatingSHour2 = orZero(fields.value(2));
    m_session.AgencyOperatingEHour2 = orZero(fields.value(3));

    // isOpenAt gives no value when the hours are not a time of day; that case is logged and
    // treated as closed.
    const auto open = isOpenAt(clock().now(), m_session.AgencyOperatingSHour, m_session.AgencyOperatingSHour2,
                               m_session.AgencyOperatingEHour, m_session.AgencyOperatingEHour2);
    if (!open)
        Log(QStringLiteral("Tfrm_Main[func_OperatingHour:not a time of day: ") + fields.mid(0, 4).join(QLatin1Char(',')));
    return open.value_or(false);
}

int BusinessChecks::func_Callcount(const QString &id)
{
    // The current month, as "yyyy-MM", is passed twice together with the store id.
    const QString month = clock().now().toString(QStringLiteral("yyyy-MM"));
    const auto records = read(*fillSql(statements::StoreCallCount.text(), {month, month, id}));
    // Without an answer the session's counts keep their old values and 0 is returned, so the gate
    // refuses at this step.
    if (!records)
        return 0;
    // An empty result gives an empty field list, which sets all three counts to 0.
    const QStringList fields = records->value(0);
    m_session.CallCount = integerOrZero(fields.value(0));
    m_session.CallOK = integerOrZero(fields.value(1));
    m_session.CallUseCount = integerOrZero(fields.value(2));
    showCallCount();
    return m_session.CallOK;
}

void BusinessChecks::showCallCount()
{
    // Shown as used over total, for example "12 / 300".
    show(m_gauges.lb_CallCount,
         QString::number(m_session.CallUseCount) + QStringLiteral(" / ") + QString::number(m_session.CallCount));
    emit gaugesChanged();
}

void BusinessChecks::proc_RemainPay()
{
    const auto records = read(*fillSql(statements::StoreCharge.text(), {m_session.StoreID}));
    if (!records)
        return;
    // No answer keeps the previous RemainPrice; an empty result sets it to 0.
    m_session.RemainPrice = records->isEmpty() ? 0 : moneyOrZero(records->first().value(0));
    showRemainPrice();
}

void BusinessChecks::showRemainPrice()
{
    show(m_gauges.lb_CompanyCash, moneyGaugeText(m_session.RemainPrice));
    // Warned before the 5,000 gate stops the next request.
    const double fee = m_session.DeliveryFee;
    // A fee of zero or less never counts as low, which also keeps the division below from running
    // with a zero fee. Example: fee 3000 and RemainPrice 7500 gives "2콜 남음", since 7500 / 3000 =
    // 2.5 is truncated; a negative balance shows 0.
    const bool low = fee > 0 && m_session.RemainPrice < LowChargeCalls * fee;
    m_gauges.lb_CompanyCash.color = low ? Amber : Red;
    if (low)
        show(m_gauges.lb_CallsLeft, QStringLiteral("%1콜 남음").arg(qMax<qint64>(0, qint64(m_session.RemainPrice / fee))));
    else
        hide(m_gauges.lb_CallsLeft);
    m_gauges.lb_CallsLeft.color = Amber;
    emit gaugesChanged();
}

void BusinessChecks::proc_DelayChk()
{
    // The waiting-call count is queried only while its gauge is shown. A WaitCount that sqlNumber
    // rejects falls back to "8".
    if (m_gauges.lb_DelayCall.visible) {
        const QString waitCount = sqlNumber(m_session.WaitCount).value_or(QStringLiteral("8"));
        const QString today = clock().now().toString(QStringLiteral("yyyy-MM-dd"));
        const auto records = select(*fillSql(statements::AgencyWaitingCalls.text(), {waitCount, m_session.AgencyID, today}));
        // With no answer the gauges are refreshed and the load-state check is skipped for this
        // round.
        if (!records) {
            emit gaugesChanged();
            return;
        }
        show(m_gauges.lb_DelayCall, records->isEmpty() ? QStringLiteral("대기콜수:0")
                                                       : records->first().value(0) + QStringLiteral(" 콜 대기중"));
    }

    const QString status = func_DelayLoad();
    // The sound plays only when the status differs from the last one: "3" plays sound 6 and "2"
    // plays sound 7. Remembering the status in gStr_DelayCheck keeps a repeated status silent.
    if (status != gStr_DelayCheck) {
        if (status == QLatin1String("3"))
            m_sounds.proc_playsound(6);
        else if (status == QLatin1String("2"))
            m_sounds.proc_playsound(7);
    }
    showLoadState(status);
    gStr_DelayCheck = status;
    emit gaugesChanged();
}

void BusinessChecks::showLoadState(const QString &status)
{
    bool numeric = false;
    // Non-numeric text, including the empty text from a failed post, counts as level 1. Other
    // numbers leave the label and the blink timer as they were. Example: "2\n" is trimmed to 2, so
    // the label shows Delayed in blue and blinking starts.
    int level = status.trimmed().toInt(&numeric);
    if (!numeric)
        level = 1;
    GaugeLabel &label = m_gauges.lbDelayStatus;
    switch (level) {
    case 1:
        label = {Smooth, Green, true};
        m_blinkTimer.stop();
        break;
    case 2:
        label = {Delayed, Blue, true};
        m_blinkTimer.start();
        break;
    case 3:
        label = {Overloaded, Red, true};
        m_blinkTimer.start();
        break;
    default:
        break;
    }
}

QString BusinessChecks::func_DelayLoad()
{
    const auto body = m_web.postForm(delayCheckUrl(m_session.AgencyID, m_webBase), {});
    // An empty form is posted; with no body the result is an empty string.
    return body ? QString::fromUtf8(*body) : QString();
}

void BusinessChecks::proc_Delay_color()
{
    GaugeLabel &label = m_gauges.lbDelayStatus;
    QColor lit;
    // Only Delayed and Overloaded blink; any other text returns without emitting a signal.
    if (label.text == Overloaded)
        lit = Red;
    else if (label.text == Delayed)
        lit = Blue;
    else
        return;
    // Each call swaps between the lit colour and gray.
    label.color = label.color == lit ? Gray : lit;
    emit gaugesChanged();
}

int BusinessChecks::OverTimeCheck(SurchargeSettings &settings)
{
    // select is used, not read, so an unanswered surcharge query does not affect checkAcceptance.
    const auto records =
        select(*fillSql(statements::StoreSurcharges.text(), {m_session.StoreID}), m_session.ID);
    if (!records || records->isEmpty())
        return 0;
    const QStringList &fields = records->first();
    settings.fixed = integerOrZero(fields.value(0));
    settings.urgency = integerOrZero(fields.value(1));
    settings.stime = fields.value(2);
    settings.etime = fields.value(3);
    settings.stime2 = fields.value(4);
    settings.etime2 = fields.value(5);
    // The session flags take the first character of the two setting fields, and the window strings
    // are joined as "stime:stime2" and "etime:etime2".
    m_session.ExtrChargeFixed = fields.value(0).left(1);
    m_session.ExtrChargeUrgency = fields.value(1).left(1);
    m_session.ExtrChargeFixedSTime = settings.stime + QLatin1Char(':') + settings.stime2;
    m_session.ExtrChargeFixedETime = settings.etime + QLatin1Char(':') + settings.etime2;
    m_session.ExtrChargeFixedPrice = moneyOrZero(fields.value(6));
    m_session.ExtrChargeUrgencyPrice = moneyOrZero(fields.value(7));
    // Returns the row count; 0 covers both no answer and no rows.
    return int(records->size());
}

void BusinessChecks::proc_OverWork()
{
    SurchargeSettings settings;
    // Without a surcharge row both surcharges are switched off and the quick-entry labels are not
    // touched.
    if (OverTimeCheck(settings) <= 0) {
        surchargesOff();
        return;
    }
    // A fixed window that is not a time of day drops the fixed surcharge
    // only; labels and fee follow the same flags.
    const auto fixedOn = fixedSurchargeOn(clock().now(), settings.stime, settings.stime2, settings.etime,
                                          settings.etime2);
    // Urgency is on only for the value 2; fixed is on only for the value 1 and only inside its
    // time window.
    applyUrgency(settings.urgency);
    applyFixed(settings.fixed == 1 && fixedOn.value_or(false));
    // The quick-entry labels read the session flags that applyUrgency and applyFixed have just
    // set, so this call has to come after them.
    showQuickEntrySurcharges();
    emit gaugesChanged();
}

void BusinessChecks::surchargesOff()
{
    m_session.ExtrChargeFixed = QStringLiteral("0");
    m_session.ExtrChargeUrgency = QStringLiteral("0");
    m_gauges.lbOverTime.visible = false;
    m_gauges.lbOverTime2.visible = false;
    emit gaugesChanged();
}

void BusinessChecks::applyUrgency(int urgency)
{
    if (urgency == 2) {
        m_session.ExtrChargeUrgency = QStringLiteral("1");
        show(m_gauges.lbOverTime, QStringLiteral("긴급할증"));
    } else {
        m_session.ExtrChargeUrgency = QStringLiteral("0");
        m_gauges.lbOverTime.visible = false;
    }
}

void BusinessChecks::applyFixed(bool on)
{
    m_session.ExtrChargeFixed = on ? QStringLiteral("1") : QStringLiteral("0");
    if (on)
        show(m_gauges.lbOverTime2, QStringLiteral("고정할증"));
    else
        m_gauges.lbOverTime2.visible = false;
}

void BusinessChecks::showQuickEntrySurcharges()
{
    if (m_session.ExtrChargeFixed == QLatin1String("1"))
        show(m_quickEntry.lbOverTime, QStringLiteral("고정할증:") + moneyText(m_session.ExtrChargeFixedPrice));
    else
        hide(m_quickEntry.lbOverTime);
    if (m_session.ExtrChargeUrgency == QLatin1String("1"))
        show(m_quickEntry.lbOverTime2, QStringLiteral("긴급할증:") + moneyText(m_session.ExtrChargeUrgencyPrice));
    else
        hide(m_quickEntry.lbOverTime2);
    emit quickEntryChanged();
}

void BusinessChecks::withSearchPaused(const std::function<void()> &work)
{
    // m_searchTimer may be null. It is restarted only if it was running before, so a stopped
    // search stays stopped.
    const bool searching = m_searchTimer && m_searchTimer->isActive();
    if (searching)
        m_searchTimer->stop();
    work();
    if (searching)
        m_searchTimer->start();
}

void BusinessChecks::tmr_OverWorkTimer()
{
    const TimerNoticeScope scope(QStringLiteral("surcharge"));
    // Restarting after the work makes the next tick count its full interval from the end of the
    // work.
    m_overWorkTimer.stop();
    withSearchPaused([this] { proc_OverWork(); });
    m_overWorkTimer.start();
}

AnswerRecords BusinessChecks::select(const QString &sql, const QString &userId, bool *answered)
{
    AnswerRecords records = selectRecords(m_requests, sql, userId, answered);
    // Every answer is reported through reportRead, whether it came in or not.
    reportRead(records);
    return records;
}

AnswerRecords BusinessChecks::read(const QString &sql, const QString &userId)
{
    bool answered = false;
    AnswerRecords records = select(sql, userId, &answered);
    // The flag is sticky: once any read goes unanswered it stays set until checkAcceptance clears
    // it.
    m_readUnanswered = m_readUnanswered || !answered;
    return records;
}

GateRefusal BusinessChecks::checkAcceptance(const QString &address)
{
    // Cleared first, so only reads made during this check decide whether it counts as unanswered.
    m_readUnanswered = false;
    GateRefusal refusal = GateRefusal::None;
    // Stops at the first refusal, and later steps are not run. The charge is fetched only after
    // hours and calls have passed, and is compared with MinimumCharge.
    if (!func_OperatingHour())
        refusal = GateRefusal::Closed;
    else if (func_Callcount(m_session.StoreID) <= 0)
        refusal = GateRefusal::NoCallsLeft;
    else if (proc_RemainPay(); m_session.RemainPrice < MinimumCharge)
        refusal = GateRefusal::NoCharge;
    // With an empty address, a passing check or an unanswered one reports NoAddress, and any other
    // refusal is kept. Example: closed with no address gives Closed; everything passing with no
    // address gives NoAddress.
    if (address.trimmed().isEmpty())
        return refusal == GateRefusal::None || m_readUnanswered ? GateRefusal::NoAddress : refusal;
    // A step without an answer tells nothing: the remembered values are not today's.
    return m_readUnanswered ? GateRefusal::Unanswered : refusal;
}

QString BusinessChecks::refusalMessage(GateRefusal refusal, const TUSER_INFO &session)
{
    // None and Unanswered produce empty text. Closed quotes the session's hour fields that
    // func_OperatingHour stored.
    switch (refusal) {
    case GateRefusal::None:
        break;
    case GateRefusal::Closed:
        return QStringLiteral("배달가능 시간이 종료되었습니다.\n영업시간안내 : ") + session.AgencyOperatingSHour
               + QLatin1Char(':') + session.AgencyOperatingSHour2 + QStringLiteral(" 부터 ")
               + session.AgencyOperatingEHour + QLatin1Char(':') + session.AgencyOperatingEHour2
               + QStringLiteral("까지 입니다.");
    case GateRefusal::NoCallsLeft:
        return QStringLiteral("사용가능한 콜 수가 없습니다. 고객센터에 문의하십시오.");
    case GateRefusal::NoCharge:
        return QStringLiteral("사용할 수있는 충전금이 없습니다. 고객센터에 문의하십시오.");
    case GateRefusal::NoAddress:
        return QStringLiteral("주소를 입력하세요!");
    case GateRefusal::Unanswered:
        break;
    }
    return {};
}

} // namespace qx::store
