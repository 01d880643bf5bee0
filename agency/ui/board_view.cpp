/*
 * The agency order grid: a table view over BoardModel through a sort proxy, bound to AgencyBoard's
 * selection. Choosing a row tells the board through rowChosen. After a model reset,
 * restoreSelection reselects the board's uid or clears the board's selection. m_restoring keeps
 * those programmatic selection changes, and the focus-out clear, from reaching the board. Moving
 * or resizing a column saves the column order and widths through proc_Change_Title.
 */
#include "board_view.h"
#include "agency/board_model.h"
#include "core/log.h"
#include "core/settings.h"
#include "orderdesk/order_record.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QStyle>

namespace qx::agency {

BoardView::BoardView(AgencyBoard &board, BoardModel &model, IniFile &settings, QWidget *parent)
    : QTableView(parent)
    , m_board(board)
    , m_settings(settings)
    , m_model(model)
{
    setObjectName(QStringLiteral("sg_counsel"));
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(&model);
    // Sorting compares SortRole values rather than the displayed text.
    m_sorted->setSortRole(BoardModel::SortRole);
    setModel(m_sorted);
    setSortingEnabled(true);
    sortByColumn(C_Uid, Qt::DescendingOrder);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    horizontalHeader()->setFixedHeight(HeaderHeight);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    // Each column takes its saved width; a column missing from the list reads as 0.
    const QList<int> widths = restoredWidths(m_settings);
    for (int column = 0; column < ColumnCount; ++column) {
        setColumnWidth(column, widths.value(column));
        setColumnHidden(column, !boardColumns()[column].visible);
    }
    // The state column can only be widened here, never narrowed below its saved width.
    setColumnWidth(C_State, qMax(columnWidth(C_State), stateColumnWidth()));
    connect(m_sorted, &QAbstractItemModel::modelReset, this, &BoardView::restoreSelection);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &BoardView::rowChosen);
    // Connected after the widths are restored, so restoring them saves nothing.
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &BoardView::proc_Change_Title);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &BoardView::proc_Change_Title);
}

// The width the longest state name ("쇼핑몰접수(퀵)") needs in a cell, so
// that no state shows cut off.
int BoardView::stateColumnWidth() const
{
    int widest = 0;
    for (int code = 1; code <= orderdesk::StateCount; ++code)
        widest = qMax(widest, fontMetrics().horizontalAdvance(orderdesk::agencyStateName(code)));
    const int cellMargin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // For example, with the widest name at 90 pixels and a focus margin of 2, cellMargin is 3 and
    // the width is 90 + 6 + 2 = 98.
    return widest + 2 * cellMargin + 2;
}

bool BoardView::selectUid(const QString &uid)
{
    const int row = m_model.rowOf(uid);
    if (row < 0)
        return false;
    // The model row is mapped through the proxy, because the sorted order differs from the
    // model's.
    setCurrentIndex(m_sorted->mapFromSource(m_model.index(row, C_No)));
    return true;
}

void BoardView::restoreSelection()
{
    const int row = m_model.rowOf(m_board.selection().uid);
    if (row < 0) {
        m_board.clearSelection();
        return;
    }
    // The flag makes rowChosen ignore this change, so reselecting does not re-send the row to the
    // board.
    m_restoring = true;
    selectionModel()->setCurrentIndex(m_sorted->mapFromSource(m_model.index(row, C_No)),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_restoring = false;
}

void BoardView::rowChosen(const QModelIndex &current)
{
    // An invalid index arrives when the selection is cleared.
    if (m_restoring || !current.isValid())
        return;
    m_board.selectRow(current.data(BoardModel::UidRole).toString());
}

void BoardView::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    // Only the user leaving the grid drops the row: a popup menu or a message
    // box taking the focus keeps the row the action works on.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::MouseFocusReason && reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason
        && reason != Qt::ShortcutFocusReason)
        return;
    // Clearing the selection emits a row change that must not reach the board; the board is
    // cleared directly below instead.
    m_restoring = true;
    selectionModel()->clear();
    m_restoring = false;
    m_board.clearSelection();
}

void BoardView::proc_Change_Title()
{
    orderdesk::GridLayout layout;
    const QHeaderView *header = horizontalHeader();
    for (int position = 0; position < ColumnCount; ++position) {
        // Visual positions are walked in order, so the saved captions and widths follow the order
        // the user sees.
        const int column = header->logicalIndex(position);
        layout.captions << layoutTitles()[column];
        // A hidden column saves its default width from boardColumns rather than its section size.
        layout.widths << (header->isSectionHidden(column) ? boardColumns()[column].width : header->sectionSize(column));
    }
    orderdesk::saveGridLayout(layout, m_settings, LayoutSections);
}

} // namespace qx::agency
