#pragma once
#include "agency/riders/rider_monitor.h"

#include <QWidget>
#include <array>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWebEngineView;

namespace qx::agency {

// The rider map "위치관리" (`TfrmRiderMonitoring2`): period buttons and
// countdown, keyword, the two check boxes, legend, the hidden rider grid and
// the browser. It loads a page only when the controller builds a new one.
class TfrmRiderMonitoring2 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmRiderMonitoring2(RiderMonitor &monitor, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    std::array<QPushButton *, RiderMonitor::PeriodButtons> periodButtons{}; // "btnPeriod1".., as captioned
    QLabel *pnlCountdown = nullptr;
    QLineEdit *edKeyword = nullptr;
    QPushButton *btnSearch = nullptr;
    QCheckBox *chkOnDuty = nullptr;
    QCheckBox *chkStores = nullptr;
    QTableWidget *ngRiderList = nullptr;
    QWebEngineView *browser = nullptr;

    QWidget *buildBar();
    void fillGrid();
    void showPage(const QString &html);
    void readInputs();

    RiderMonitor &m_monitor;
    bool m_shown = false;
};

} // namespace qx::agency
