/*
 * Builds the sales-management window over SalesListController and keeps its widgets in step with
 * the controller's signals. The window owns both the confirmer and the controller. The constructor
 * attaches the two grids to the controller's models and puts a delegate with a cancel button into
 * each first-payment cell. The date edits and checkbox reach the controller only when search runs.
 * The controller answers through notice, rangeChanged and selectionChanged, which refill the date
 * edits, reselect the row and rewrite both footers.
 */
#include "pos/sales/ui/order_list_window.h"

#include "pos/ui/notice_boxes.h"

#include "core/money.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace qx::pos {

namespace {

// The pixel strip reserved at each cell's right edge. paint shrinks the amount by it and
// cancelButtonRect places the button in it, so both stay aligned through this one constant.
constexpr int CancelButtonWidth = 40;

// Draws the amount with a "취소" button at the cell's right end; a click on
// the button asks for the cancellation of that payment's part.
class CancelButtonDelegate : public QStyledItemDelegate {
public:
    CancelButtonDelegate(std::function<void(int row)> pressed, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_pressed(std::move(pressed))
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The option is copied so the amount is drawn in the cell minus the button strip and never
        // runs under the button.
        QStyleOptionViewItem amount = option;
        amount.rect.setRight(option.rect.right() - CancelButtonWidth);
        QStyledItemDelegate::paint(painter, amount, index);
        // The button is only painted by the application style as an enabled push button; it is not
        // a widget and shows no pressed state.
        QStyleOptionButton button;
        button.rect = TfrmOrderList::cancelButtonRect(option.rect);
        button.text = QStringLiteral("취소");
        button.state = QStyle::State_Enabled;
        QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        // Only a mouse release inside the button's rectangle asks for the cancellation and
        // consumes the event. Any other event, including a click elsewhere in the cell, goes to
        // the base handling.
        if (event->type() == QEvent::MouseButtonRelease
            && TfrmOrderList::cancelButtonRect(option.rect).contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
            m_pressed(index.row());
            return true;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    std::function<void(int row)> m_pressed;
};

// Every grid made here is read-only and selects one whole row at a time. The model's static
// hiddenColumn is asked once per column, at creation only.
QTableView *grid(QAbstractItemModel *model, bool (*hidden)(int))
{
    auto *view = new QTableView;
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    for (int column = 0; column < model->columnCount(); ++column)
        view->setColumnHidden(column, hidden(column));
    return view;
}

// The label starts empty; showTotals sets its text.
QLabel *footer()
{
    auto *label = new QLabel;
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace

// m_confirmer is declared before m_controller, so it is constructed first and the reference the
// controller keeps points to a live object. Swapping those two declarations would hand over an
// unconstructed confirmer.
TfrmOrderList::TfrmOrderList(const TUSER_INFO &session, TmsDB &db, PosDevices *devices, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_controller(session, db, devices, m_confirmer)
{
    setWindowTitle(QStringLiteral("매출관리"));
    resize(818, 516);

    ngSaleList = grid(&m_controller.sales(), &SaleListModel::hiddenColumn);
    ngSaleList->setItemDelegateForColumn(SaleListModel::First, new CancelButtonDelegate(
                                                                   [this](int row) {
                                                                       // The row is chosen first because cancelSelected
                                                                       // acts on the chosen payment; without this step the
                                                                       // button would cancel whichever payment was chosen
                                                                       // before. Only the first payment's cell carries a
                                                                       // button, hence seq 1.
                                                                       m_controller.selectSale(row);
                                                                       m_controller.cancelSelected(1);
                                                                   },
                                                                   ngSaleList));
    // Fixed widths: fitting them to the contents would read every row of a month.
    for (const auto &[column, width] : {std::pair{SaleListModel::PayDate, 140}, {SaleListModel::Total, 80},
                                        {SaleListModel::First, 115}, {SaleListModel::FirstMethod, 80},
                                        {SaleListModel::Cancelled, 60}, {SaleListModel::Closed, 60}})
        ngSaleList->setColumnWidth(column, width);
    connect(ngSaleList, &QTableView::clicked, this, [this](const QModelIndex &index) { m_controller.selectSale(index.row()); });
    ngOrderList = grid(&m_controller.lines(), &SaleLineModel::hiddenColumn);
    // The menu name takes all width left over by the fixed count, unit price and amount columns.
    ngOrderList->horizontalHeader()->setSectionResizeMode(SaleLineModel::MenuName, QHeaderView::Stretch);
    for (const auto &[column, width] : {std::pair{SaleLineModel::Count, 45}, {SaleLineModel::UnitPrice, 70},
                                        {SaleLineModel::Amount, 75}})
        ngOrderList->setColumnWidth(column, width);
    m_saleFooter = footer();
    m_lineFooter = footer();

    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(ngSaleList, 1);
    leftLayout->addWidget(m_saleFooter);
    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(ngOrderList, 1);
    rightLayout->addWidget(m_lineFooter);
    auto *split = new QSplitter;
    split->addWidget(left);
    split->addWidget(right);
    // A 2:1 ratio gives the payments side two thirds of any extra width. The initial sizes 560 +
    // 258 add up to the window's initial width of 818.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 1);
    split->setSizes({560, 258});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildTopBar());
    layout->addWidget(split, 1);

    connect(&m_controller, &SalesListController::notice, this, &presentNotice);
    connect(&m_controller, &SalesListController::rangeChanged, this, &TfrmOrderList::showRange);
    // After a reload the chosen payment's row is found again by uid, because its row index may
    // have changed.
    connect(&m_controller, &SalesListController::selectionChanged, this, [this] {
        const std::optional<SaleRow> sale = m_controller.selectedSale();
        if (sale)
            ngSaleList->selectRow(m_controller.sales().rowOf(sale->uid));
        else
            ngSaleList->clearSelection();
        showTotals();
    });
    // These fill the date edits and footers from the controller's current state before FormShow
    // runs.
    showRange();
    showTotals();
}

QRect TfrmOrderList::cancelButtonRect(const QRect &cell)
{
    // For a cell with right edge 219, top 10 and height 24, the button spans x 180 to 219, with
    // top 11 and height 22. It sits flush with the right edge, with one pixel of margin above and
    // below.
    return QRect(cell.right() - CancelButtonWidth + 1, cell.top() + 1, CancelButtonWidth, cell.height() - 2);
}

QWidget *TfrmOrderList::buildTopBar()
{
    auto *bar = new QWidget;
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto dateEdit = [] {
        auto *edit = new QDateEdit;
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setCalendarPopup(true);
        return edit;
    };
    edSdate = dateEdit();
    edEdate = dateEdit();
    chkExcludeCancelled = new QCheckBox(QStringLiteral("취소 목록 제외"));
    // The checkbox starts from the controller's value, so the view and the controller agree before
    // the first search.
    chkExcludeCancelled->setChecked(m_controller.excludeCancelled());
    auto *btnSearch = new QPushButton(QStringLiteral("검색"));
    auto *btnRelease = new QPushButton(QStringLiteral("선택 마감해제"));
    connect(btnSearch, &QPushButton::clicked, this, &TfrmOrderList::search);
    // Releasing needs no input from the view, so the button goes straight to the controller.
    connect(btnRelease, &QPushButton::clicked, &m_controller, &SalesListController::releaseSelected);
    layout->addWidget(edSdate);
    layout->addWidget(new QLabel(QStringLiteral("~")));
    layout->addWidget(edEdate);
    layout->addWidget(chkExcludeCancelled);
    layout->addWidget(btnSearch);
    layout->addStretch(1);
    layout->addWidget(btnRelease);
    return bar;
}

void TfrmOrderList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only a programmatic show maximizes the window and resets the list through FormShow. A show
    // sent by the window system, such as a restore from minimized, keeps the current range and
    // rows.
    if (!event->spontaneous()) {
        setWindowState(windowState() | Qt::WindowMaximized);
        m_controller.FormShow();
    }
}

void TfrmOrderList::search()
{
    // The dates and the checkbox go to the controller only here, so changing them without pressing
    // "검색" leaves the list as it was.
    m_controller.setRange(edSdate->date(), edEdate->date());
    m_controller.setExcludeCancelled(chkExcludeCancelled->isChecked());
    m_controller.loadSales();
}

void TfrmOrderList::showRange()
{
    // This runs on rangeChanged, which writes the controller's dates back into the edits, for
    // example the two todays set by FormShow.
    edSdate->setDate(m_controller.startDate());
    edEdate->setDate(m_controller.endDate());
}

void TfrmOrderList::showTotals()
{
    const SalesTotals totals = m_controller.totals();
    // Both footers are rewritten together from a single totals() result, which covers both the
    // payments and the lines of the chosen payment.
    m_saleFooter->setText(QStringLiteral("합계    총결제금 %1    1차 결제 %2").arg(formatMoney(totals.total), formatMoney(totals.first)));
    m_lineFooter->setText(QStringLiteral("계    수량 %1    금액 %2").arg(formatMoney(totals.lineCount), formatMoney(totals.lineAmount)));
}

} // namespace qx::pos
