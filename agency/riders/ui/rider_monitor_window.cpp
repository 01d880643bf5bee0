/*
 * The rider map window is a view over RiderMonitor. Each control first copies its state into the
 * monitor through readInputs, then calls load, refresh or choosePeriod. The monitor answers with
 * signals: ridersLoaded refills the hidden grid, pageReady swaps the browser page,
 * countdownChanged sets the countdown label and busyChanged toggles the search button. The monitor
 * owns the data and the countdown; the window only follows it. The first show starts the first
 * period and closing calls stop.
 */
#include "rider_monitor_window.h"
#include "core/ui/notice_boxes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace qx::agency {

namespace {
QLabel *legend(const QString &caption, const char *colour, QWidget *parent)
{
    // The colour is a CSS colour string placed into the style sheet; the caption follows a bullet.
    auto *label = new QLabel(QStringLiteral("● ") + caption, parent);
    label->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(QLatin1String(colour)));
    return label;
}
} // namespace

TfrmRiderMonitoring2::TfrmRiderMonitoring2(RiderMonitor &monitor, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_monitor(monitor)
{
    // Connected before anything can trigger a load, so the first refused read shows.
    connect(&m_monitor, &RiderMonitor::notice, this, &presentNotice);
    setWindowTitle(QStringLiteral("위치관리"));
    // The window is deleted when closed, while the monitor is only referenced; it must outlive the
    // window at least until closeEvent.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1200, 800);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // buildBar must run here, before the connections below that use pnlCountdown and btnSearch;
    // those pointers are null until it returns.
    layout->addWidget(buildBar());

    // The map's data source stays hidden, as the feed is drawn from it.
    ngRiderList = new QTableWidget(0, 6, this);
    ngRiderList->setHorizontalHeaderLabels({QStringLiteral("기사명"), QStringLiteral("출근"), QStringLiteral("기사위치"),
                                            QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("기사전화")});
    // Never added to the layout: it only mirrors the riders that the feed is drawn from.
    ngRiderList->hide();
    browser = new QWebEngineView(this);
    layout->addWidget(browser, 1);

    connect(&m_monitor, &RiderMonitor::ridersLoaded, this, &TfrmRiderMonitoring2::fillGrid);
    connect(&m_monitor, &RiderMonitor::pageReady, this, &TfrmRiderMonitoring2::showPage);
    connect(&m_monitor, &RiderMonitor::countdownChanged, pnlCountdown, &QLabel::setText);
    // btnSearch is the context, so the connection ends if the button is destroyed.
    connect(&m_monitor, &RiderMonitor::busyChanged, btnSearch, [this](bool busy) { btnSearch->setEnabled(!busy); });
    // Named so that tests find them.
    pnlCountdown->setObjectName(QStringLiteral("pnlCountdown"));
    edKeyword->setObjectName(QStringLiteral("edKeyword"));
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    chkOnDuty->setObjectName(QStringLiteral("chkOnDuty"));
    chkStores->setObjectName(QStringLiteral("chkStores"));
    ngRiderList->setObjectName(QStringLiteral("ngRiderList"));
    browser->setObjectName(QStringLiteral("browser"));
}

QWidget *TfrmRiderMonitoring2::buildBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto *periods = new QButtonGroup(bar);
    // Button ids are 1..9, matching their captions and the range choosePeriod takes.
    for (int i = 0; i < RiderMonitor::PeriodButtons; ++i) {
        periodButtons[i] = new QPushButton(QString::number(i + 1), bar);
        periodButtons[i]->setObjectName(QStringLiteral("btnPeriod%1").arg(i + 1));
        periodButtons[i]->setCheckable(true);
        periodButtons[i]->setFixedWidth(28);
        periods->addButton(periodButtons[i], i + 1);
        row->addWidget(periodButtons[i]);
    }
    // Matches FirstPeriodButton, which showEvent starts, and the "10초" label below, since the
    // first button means 10 seconds.
    periodButtons[0]->setChecked(true);
    pnlCountdown = new QLabel(QStringLiteral("10초"), bar);
    pnlCountdown->setMinimumWidth(44);
    pnlCountdown->setAlignment(Qt::AlignCenter);
    pnlCountdown->setFrameShape(QFrame::Panel);
    row->addWidget(pnlCountdown);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("이름/사번"), bar));
    edKeyword = new QLineEdit(bar);
    edKeyword->setMaximumWidth(140);
    row->addWidget(edKeyword);
    btnSearch = new QPushButton(QStringLiteral("검색/새로고침"), bar);
    row->addWidget(btnSearch);
    chkOnDuty = new QCheckBox(QStringLiteral("출근자만조회"), bar);
    chkOnDuty->setChecked(true);
    chkStores = new QCheckBox(QStringLiteral("가맹점보기"), bar);
    row->addWidget(chkOnDuty);
    row->addWidget(chkStores);
    row->addStretch(1);
    row->addWidget(legend(QStringLiteral("가맹점"), "#d33", bar));
    row->addWidget(legend(QStringLiteral("출근기사"), "#2f62c8", bar));
    row->addWidget(legend(QStringLiteral("퇴근기사"), "#f39019", bar));

    // Inputs are read before every call so the load sees the current keyword and check boxes.
    connect(periods, &QButtonGroup::idClicked, this, [this](int button) {
        readInputs();
        m_monitor.choosePeriod(button);
    });
    const auto reload = [this] {
        readInputs();
        m_monitor.refresh();
    };
    // The button calls refresh, which also counts the period again; Enter in the keyword field
    // below only loads, leaving the countdown running.
    connect(btnSearch, &QPushButton::clicked, this, reload);
    connect(edKeyword, &QLineEdit::returnPressed, this, [this] {
        readInputs();
        m_monitor.load();
    });
    // Toggling either box reloads at once with the new filter.
    for (QCheckBox *box : {chkOnDuty, chkStores})
        connect(box, &QCheckBox::toggled, this, [this] {
            readInputs();
            m_monitor.load();
        });
    return bar;
}

void TfrmRiderMonitoring2::readInputs()
{
    m_monitor.setKeyword(edKeyword->text());
    m_monitor.setOnDutyOnly(chkOnDuty->isChecked());
    m_monitor.setShowStores(chkStores->isChecked());
}

void TfrmRiderMonitoring2::fillGrid()
{
    const QList<MapRider> &riders = m_monitor.riders();
    // The row count follows the monitor's list, so rows left from a longer earlier list disappear.
    ngRiderList->setRowCount(int(riders.size()));
    for (int row = 0; row < riders.size(); ++row) {
        const MapRider &r = riders[row];
        const QStringList values{r.name, r.duty, r.location, r.x, r.y, r.tel};
        for (int column = 0; column < values.size(); ++column)
            ngRiderList->setItem(row, column, new QTableWidgetItem(values[column]));
    }
}

void TfrmRiderMonitoring2::showPage(const QString &html)
{
    browser->hide();
    // The page gets about:blank as its base URL.
    browser->setHtml(html, QUrl(QStringLiteral("about:blank")));
    browser->show();
}

void TfrmRiderMonitoring2::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // showEvent fires on every show, for example after the window is restored; only the first one
    // starts the countdown.
    if (m_shown)
        return;
    m_shown = true;
    // Copies the check boxes' initial states (on duty only, no stores) into the monitor before the
    // first load.
    readInputs();
    m_monitor.choosePeriod(RiderMonitor::FirstPeriodButton);
}

void TfrmRiderMonitoring2::closeEvent(QCloseEvent *event)
{
    // Stops the monitor before the window is deleted; the monitor object itself lives on.
    m_monitor.stop();
    event->accept();
}

} // namespace qx::agency
