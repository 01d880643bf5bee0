/*
 * Draws the dispatch overview as fixed-size rider panels, placed by absolute geometry inside a
 * scrolling container. The dialog's constructor loads every panel once from RiderOverview and puts
 * one TframeRiderState at panelGeometry(i) for each. It then sizes the container to whole rows of
 * cells. Each panel has the header labels and a read-only order table, whose address columns show
 * placeText with the full address as a tool tip.
 */
#include "rider_overview_window.h"
#include "core/ui/notice_boxes.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qx::agency {

namespace {
// ColStart divides the plain text columns from the two address columns in the fill loop;
// OrderColumns counts them all (5).
enum OrderColumn { ColUid, ColState, ColTime, ColStart, ColArrive, OrderColumns };

QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    // Without ItemIsEditable a cell cannot be edited, apart from the table's NoEditTriggers.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// The place in the column, the whole address in the tool tip.
QTableWidgetItem *placeCell(const QString &address)
{
    QTableWidgetItem *item = cell(placeText(address));
    item->setToolTip(address.trimmed());
    return item;
}
} // namespace

TframeRiderState::TframeRiderState(const RiderPanel &panel, QWidget *parent)
    : QFrame(parent)
    , RiderId(panel.riderId)
{
    setFrameShape(QFrame::Box);
    setFixedSize(RiderOverview::PanelWidth, RiderOverview::PanelHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(2);
    auto *header = new QHBoxLayout;
    lbRiderInfo = new QLabel(panel.info, this);
    lbRiderInfo->setStyleSheet(QStringLiteral("font-weight: bold;"));
    lbRiderState = new QLabel(panel.state, this);
    // Only "출근" is drawn blue; any other state, including an empty one, is grey.
    lbRiderState->setStyleSheet(panel.state == QStringLiteral("출근") ? QStringLiteral("color: #1a5fd0;")
                                                                       : QStringLiteral("color: #888;"));
    lbOrderCnt = new QLabel(panel.orderCount, this);
    header->addWidget(lbRiderInfo, 1);
    header->addWidget(lbRiderState);
    header->addWidget(lbOrderCnt);
    layout->addLayout(header);

    // Rows are created up front from the order count, so every setItem below lands in an existing
    // row.
    ngOrderList = new QTableWidget(int(panel.orders.size()), OrderColumns, this);
    ngOrderList->setHorizontalHeaderLabels({QStringLiteral("uid"), QStringLiteral("상태"), QStringLiteral("배차시간"),
                                            QStringLiteral("출발"), QStringLiteral("도착")});
    ngOrderList->setColumnHidden(ColUid, true);
    ngOrderList->setColumnWidth(ColState, 30);
    ngOrderList->setColumnWidth(ColTime, 60);
    // The start and the destination share what the panel has left (about 93
    // pixels each), so that nothing hides beyond its right edge.
    ngOrderList->horizontalHeader()->setSectionResizeMode(ColStart, QHeaderView::Stretch);
    ngOrderList->horizontalHeader()->setSectionResizeMode(ColArrive, QHeaderView::Stretch);
    // No horizontal scroll bar; the stretched address columns are what keeps the width within the
    // panel.
    ngOrderList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ngOrderList->verticalHeader()->hide();
    ngOrderList->verticalHeader()->setDefaultSectionSize(18);
    ngOrderList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < panel.orders.size(); ++row) {
        const RiderOrderLine &line = panel.orders[row];
        const QStringList values{line.uid, line.state, line.time};
        // values holds three entries, covering ColUid to ColTime; the address columns follow
        // separately.
        for (int column = 0; column < ColStart; ++column)
            ngOrderList->setItem(row, column, cell(values[column]));
        ngOrderList->setItem(row, ColStart, placeCell(line.start));
        ngOrderList->setItem(row, ColArrive, placeCell(line.arrive));
    }
    layout->addWidget(ngOrderList, 1);
    // Named so that tests find them.
    lbRiderInfo->setObjectName(QStringLiteral("lbRiderInfo"));
    lbRiderState->setObjectName(QStringLiteral("lbRiderState"));
    lbOrderCnt->setObjectName(QStringLiteral("lbOrderCnt"));
    ngOrderList->setObjectName(QStringLiteral("ngOrderList"));
}

TfrmRiderOperateState::TfrmRiderOperateState(RiderOverview &overview, const QDate &start, const QDate &end,
                                             QWidget *parent)
    : QDialog(parent)
{
    // Connected before load runs below, so a refused read already shows a message box.
    connect(&overview, &RiderOverview::notice, this, &presentNotice);
    setWindowTitle(QStringLiteral("기사배차현황"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(WindowWidth, 760);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("배차 목록은 금일 배차 내역만 출력됩니다."), this));
    auto *scroll = new QScrollArea(this);
    // The container has no layout: the panels sit where setGeometry puts them.
    m_panels = new QWidget(scroll);
    // Loaded once in the constructor; the dialog keeps these panels for as long as it is open.
    const QList<RiderPanel> panels = overview.load(start, end);
    for (int i = 0; i < panels.size(); ++i) {
        auto *frame = new TframeRiderState(panels[i], m_panels);
        frame->setGeometry(RiderOverview::panelGeometry(i));
        frame->setObjectName(QStringLiteral("fmRiderState%1").arg(i));
    }
    RiderCount = int(panels.size());
    // Rounds up to whole rows: 5 riders give (5 + 3) / 4 = 2 rows, so the container is 1140 by 500
    // pixels; no riders give a height of 0.
    const int rows = (RiderCount + RiderOverview::PanelsPerRow - 1) / RiderOverview::PanelsPerRow;
    // A fixed size is needed because, without a layout, the scroll area knows the panels' extent
    // only from the container's size.
    m_panels->setFixedSize(RiderOverview::PanelsPerRow * RiderOverview::CellWidth, rows * RiderOverview::CellHeight);
    scroll->setWidget(m_panels);
    layout->addWidget(scroll, 1);
}

} // namespace qx::agency
