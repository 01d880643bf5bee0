#pragma once
#include "core/startup_load.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QWidget;

namespace qx {

// The modal "초기화" window shown while the start-up load runs: borderless,
// on top, 409 × 100; a double-click toggles the detail memo (height 500).
// Showing it starts the load after 1000 ms so that it is painted first; it
// closes itself when the load ends (Proc_Ending).
class Tfrm_Initialization : public QDialog {
    Q_OBJECT
public:
    Tfrm_Initialization(StartupLoadJob job, StartupLoadHooks hooks, QWidget *parent = nullptr);

    static constexpr int CollapsedHeight = 100;
    static constexpr int ExpandedHeight = 500;

    // The start timer's handler: runs the load, then Proc_Ending.
    void tmr_StartTimer();
    // Closes the window; with false first shows the abnormal-end message.
    void Proc_Ending(bool ss_Gubun);

    bool detailVisible() const;
    QPlainTextEdit *detailMemo() const { return memoDetail; }
    QTimer &startTimer() { return tmr_Start; }
    // Whether the last load ended normally.
    bool loadSucceeded() const { return m_succeeded; }

    // The window closes only when the load ends, not on Escape.
    void reject() override {}

protected:
    void showEvent(QShowEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    StartupLoadJob m_job;
    StartupLoadHooks m_hooks;
    QTimer tmr_Start;
    QProgressBar *progress;
    QWidget *pnlDetail;
    QPlainTextEdit *memoDetail;
    bool m_succeeded = false;
};

// Shows the window modally until the load has ended; returns whether it
// ended normally. The lists loaded go to the job's lists.
bool runStartupLoad(const StartupLoadJob &job, StartupLoadHooks hooks = {}, QWidget *parent = nullptr);

} // namespace qx
