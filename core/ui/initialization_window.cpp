/*
 * Builds the frameless start-up dialog and runs the start-up list load from it. Showing the dialog
 * arms a one-shot timer. The timer's handler calls loadStartupLists, echoes each progress step
 * into the detail memo, stores the loaded lists in m_job, shows any failure notice, and lets
 * Proc_Ending close the dialog with the outcome. runStartupLoad wraps this in a modal exec and
 * returns loadSucceeded.
 */
#include "initialization_window.h"
#include "core/message_box.h"
#include "core/ui/notice_boxes.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QVBoxLayout>

namespace qx {

namespace {
constexpr int WindowWidth = 409;
constexpr int StartDelayMs = 1000;
} // namespace

Tfrm_Initialization::Tfrm_Initialization(StartupLoadJob job, StartupLoadHooks hooks, QWidget *parent)
    : QDialog(parent), m_job(job), m_hooks(std::move(hooks))
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("초기화"));
    setFixedSize(WindowWidth, CollapsedHeight);
    setModal(true);

    auto *header = new QWidget(this);
    header->setFixedHeight(CollapsedHeight);
    header->setStyleSheet(QStringLiteral(
        "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2b2b2b, stop:1 #0d0d0d);"));
    auto *text = new QLabel(QStringLiteral("준비중입니다..."), header);
    text->setStyleSheet(QStringLiteral("color: white; font-size: 16px; background: transparent;"));
    progress = new QProgressBar(header);
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->setTextVisible(false);
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->addWidget(text);
    headerLayout->addWidget(progress);

    pnlDetail = new QWidget(this);
    memoDetail = new QPlainTextEdit(pnlDetail);
    memoDetail->setReadOnly(true);
    auto *detailLayout = new QVBoxLayout(pnlDetail);
    detailLayout->setContentsMargins(4, 4, 4, 4);
    detailLayout->addWidget(memoDetail);
    pnlDetail->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(pnlDetail);

    // Single-shot: each show starts the load once instead of repeating it every second.
    tmr_Start.setSingleShot(true);
    tmr_Start.setInterval(StartDelayMs);
    QObject::connect(&tmr_Start, &QTimer::timeout, this, &Tfrm_Initialization::tmr_StartTimer);
}

void Tfrm_Initialization::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Starting the timer here rather than in the constructor holds the load back until the dialog
    // has been shown and has had 1000 ms to paint.
    tmr_Start.start();
}

void Tfrm_Initialization::tmr_StartTimer()
{
    tmr_Start.stop();
    // The copy's progress hook wraps the caller's hook: each step goes into the memo first and is
    // then passed on if a hook was given. m_hooks itself stays unchanged.
    StartupLoadHooks hooks = m_hooks;
    hooks.progress = [this, report = m_hooks.progress](const QString &step) {
        memoDetail->appendPlainText(step);
        if (report)
            report(step);
    };
    StartupLoad load = loadStartupLists(m_job.program, m_job.requests, m_job.user, hooks);
    m_job.lists = std::move(load.lists);
    if (load.failure)
        presentNotice(*load.failure);
    Proc_Ending(load.completed);
}

void Tfrm_Initialization::Proc_Ending(bool ss_Gubun)
{
    // Recorded before done() so that runStartupLoad can read it after exec returns.
    m_succeeded = ss_Gubun;
    if (!ss_Gubun)
        GMessagebox(abnormalEndMessage(m_job.program), QStringLiteral("ZEMKI"));
    // done() is called directly because reject() is overridden to do nothing.
    done(ss_Gubun ? Accepted : Rejected);
}

bool Tfrm_Initialization::detailVisible() const
{
    return !pnlDetail->isHidden();
}

void Tfrm_Initialization::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Toggles the height between 100 and 500. The fixed size must change as well, or the shown
    // memo would have no room.
    const bool expand = !detailVisible();
    pnlDetail->setVisible(expand);
    setFixedSize(WindowWidth, expand ? ExpandedHeight : CollapsedHeight);
    QDialog::mouseDoubleClickEvent(event);
}

bool runStartupLoad(const StartupLoadJob &job, StartupLoadHooks hooks, QWidget *parent)
{
    Tfrm_Initialization window(job, std::move(hooks), parent);
    window.exec();
    return window.loadSucceeded();
}

} // namespace qx
