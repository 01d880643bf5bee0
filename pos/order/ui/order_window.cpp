/*
 * Lays out the order window and keeps it in step with OrderController. Every button calls a
 * controller action, and every change to the order comes back as a controller signal that one show
 * method redraws: categories, item tiles, the order grid with its footer, the price kind, the
 * status text and the member label. The window keeps no order state of its own besides the widgets
 * it last built. Buttons are also collected in m_buttons so they can be found again by caption.
 */
#include "pos/order/ui/order_window.h"

#include "core/money.h"

#include <QCloseEvent>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qx::pos {

namespace {

// Tiles of items already on the order get this colour; the others get TileFree.
const QColor TileOnOrder(0xF9, 0xD7, 0xE8);
const QColor TileFree(0xD5, 0xEC, 0xFF);
// Marks service lines and bowls that have been returned.
const QColor ServiceRow(0x90, 0xEE, 0x90);
const QColor FlagOn(0xFF, 0x00, 0x00);

// Each value is a grid column index and must follow the order of the header labels; ColumnCount,
// 8, sets the grid's width.
enum Column { ColMenu, ColCount, ColUnit, ColAmount, ColService, ColPacking, ColBowl, ColLarge, ColumnCount };

// Restyling a button is costly; a tile keeps its sheet while its colour stays.
void paint(QPushButton *button, const QColor &colour)
{
    const QString sheet = QStringLiteral("background-color: %1;").arg(colour.name());
    // Comparing the sheet first skips a restyle when a redraw leaves the colour unchanged.
    if (button->styleSheet() != sheet)
        button->setStyleSheet(sheet);
}

QTableWidgetItem *cell(const QString &text, Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(align);
    return item;
}

// A flag shows as a solid red cell when set, and as nothing otherwise.
QTableWidgetItem *flagCell(bool on)
{
    auto *item = cell(QString());
    if (on)
        item->setBackground(FlagOn);
    return item;
}

// The won sign itself: the backslash of the original stood for it only in
// that platform's Korean fonts.
QString won(qint64 amount)
{
    // Used for the footer sums only; grid cells show the amount without the sign.
    return QStringLiteral("₩") + formatMoney(amount);
}

} // namespace

TfrmSetOrder::TfrmSetOrder(const TUSER_INFO &session, TmsDB &db, PosDevices *devices, MemberPicker *picker,
                           QWidget *parent)
    : QWidget(parent)
    , m_order(session, db, devices, picker, m_confirmer)
{
    setWindowTitle(QStringLiteral("주문"));
    auto *categories = new QWidget;
    m_categoryColumn = new QVBoxLayout(categories);
    // Category buttons are inserted above this stretch, which keeps them packed at the top.
    m_categoryColumn->addStretch(1);
    auto *categoryScroll = new QScrollArea;
    categoryScroll->setWidget(categories);
    categoryScroll->setWidgetResizable(true);
    categoryScroll->setFixedWidth(170);
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("분류")));
    left->addWidget(categoryScroll, 1);

    m_tileArea = new QWidget;
    // The minimum fits five tiles across and two rows down; showTiles raises the height as items
    // are added.
    m_tileArea->setMinimumSize(5 * 185, 2 * 85);
    auto *tileScroll = new QScrollArea;
    tileScroll->setWidget(m_tileArea);

    ngOrderList = new QTableWidget(0, ColumnCount);
    ngOrderList->setHorizontalHeaderLabels({QStringLiteral("메뉴"), QStringLiteral("수량"), QStringLiteral("단가"),
                                            QStringLiteral("가격"), QStringLiteral("서비스"), QStringLiteral("포장"),
                                            QStringLiteral("그릇"), QStringLiteral("곱배기")});
    ngOrderList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ngOrderList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ngOrderList->setSelectionMode(QAbstractItemView::SingleSelection);
    ngOrderList->verticalHeader()->setDefaultSectionSize(40);
    ngOrderList->verticalHeader()->hide();
    ngOrderList->horizontalHeader()->setSectionResizeMode(ColMenu, QHeaderView::Stretch);
    // Only the controller's selection is changed here; the grid's highlight follows from
    // selectionChanged.
    connect(ngOrderList, &QTableWidget::cellClicked, this, [this](int row, int) { m_order.selectLine(row); });

    auto *footer = new QHBoxLayout;
    for (QLabel *&label : m_footer) {
        label = new QLabel;
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The caption label takes three shares of the width and each of the three sums takes one.
        footer->addWidget(label, label == m_footer[0] ? 3 : 1);
    }
    m_footer[0]->setText(QStringLiteral("합계"));
    m_footer[0]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto *centre = new QVBoxLayout;
    centre->addWidget(buildPriceKinds());
    // The tile area takes two shares of the spare height and the grid takes three.
    centre->addWidget(tileScroll, 2);
    centre->addWidget(buildOptions());
    centre->addWidget(ngOrderList, 3);
    centre->addLayout(footer);

    auto *body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(centre, 1);
    body->addWidget(buildActions());

    bsSkinStatusPanel2 = new QLabel;
    auto *status = new QHBoxLayout;
    status->addWidget(new QLabel(QStringLiteral("Message")));
    status->addWidget(bsSkinStatusPanel2, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(status);

    connect(&m_order, &OrderController::notice, this, &presentNotice);
    connect(&m_order, &OrderController::categoriesChanged, this, &TfrmSetOrder::showCategories);
    connect(&m_order, &OrderController::productsChanged, this, &TfrmSetOrder::showTiles);
    connect(&m_order, &OrderController::linesChanged, this, &TfrmSetOrder::showLines);
    // A negative row means no line is selected.
    connect(&m_order, &OrderController::selectionChanged, this, [this] {
        const int row = m_order.selectedRow();
        if (row < 0)
            ngOrderList->clearSelection();
        else
            ngOrderList->selectRow(row);
    });
    connect(&m_order, &OrderController::priceKindChanged, this, &TfrmSetOrder::showPriceKind);
    connect(&m_order, &OrderController::statusChanged, this, &TfrmSetOrder::showStatus);
    connect(&m_order, &OrderController::memberInfoChanged, this, [this] {
        lbMemberInfo->setText(m_order.memberInfo());
        // The label is hidden while there is no member text, so it takes no room in the bar.
        lbMemberInfo->setVisible(!m_order.memberInfo().isEmpty());
    });
    connect(&m_order, &OrderController::closeRequested, this, &QWidget::close);
    connect(&m_order, &OrderController::terminalWaitChanged, this, &TfrmSetOrder::showTerminalWait);
    connect(&m_order, &OrderController::printPreview, this, &TfrmSetOrder::showPreview);
    resize(1280, 800);
}

QWidget *TfrmSetOrder::buildPriceKinds()
{
    auto *bar = new QWidget;
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString captions[] = {QStringLiteral("매장가"), QStringLiteral("포장가"), QStringLiteral("배달가")};
    const PriceKind kinds[] = {PriceKind::Store, PriceKind::Packing, PriceKind::Delivery};
    for (int i = 0; i < 3; ++i) {
        m_priceKinds[i] = new QPushButton(captions[i]);
        m_priceKinds[i]->setCheckable(true);
        m_priceKinds[i]->setMinimumHeight(40);
        const PriceKind kind = kinds[i];
        // Checkable buttons toggle themselves on click; redrawing all three from the controller
        // makes a refused change leave the old button checked.
        connect(m_priceKinds[i], &QPushButton::clicked, this, [this, kind] {
            m_order.pressPriceKind(kind);
            showPriceKind(); // the button's own toggle is not the state
        });
        layout->addWidget(m_priceKinds[i]);
        m_buttons << m_priceKinds[i];
    }
    lbMemberInfo = new QLabel;
    lbMemberInfo->hide();
    layout->addWidget(lbMemberInfo, 1);
    return bar;
}

QWidget *TfrmSetOrder::buildOptions()
{
    auto *bar = new QWidget;
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    // Each caption is paired with a controller action that takes no arguments; Qt drops the
    // clicked flag when it connects.
    const std::pair<QString, void (OrderController::*)()> options[] = {
        {QStringLiteral("일반"), &OrderController::setNormal},       {QStringLiteral("서비스"), &OrderController::setService},
        {QStringLiteral("곱배기"), &OrderController::setLarge},      {QStringLiteral("포장"), &OrderController::togglePacking},
        {QStringLiteral("그릇"), &OrderController::toggleBowl},
    };
    for (const auto &[caption, action] : options) {
        auto *button = new QPushButton(caption);
        connect(button, &QPushButton::clicked, &m_order, action);
        layout->addWidget(button);
        m_buttons << button;
    }
    layout->addStretch(1);
    auto *refresh = new QPushButton(QStringLiteral("새로고침"));
    // Refresh reloads the lines from the store through the controller.
    connect(refresh, &QPushButton::clicked, &m_order, &OrderController::loadLines);
    layout->addWidget(refresh);
    m_buttons << refresh;
    return bar;
}

QWidget *TfrmSetOrder::buildActions()
{
    auto *panel = new QWidget;
    auto *grid = new QGridLayout(panel);
    const std::pair<QString, void (OrderController::*)()> actions[] = {
        {QStringLiteral("그릇수거"), &OrderController::collectDishes},
        {QStringLiteral("단말기 결제"), &OrderController::payStandAlone},
        {QStringLiteral("주문취소"), &OrderController::cancelLine},
        {QStringLiteral("현금영수증발급"), &OrderController::payCashReceipt},
        {QStringLiteral("회원정보"), &OrderController::pickMember},
        {QStringLiteral("카드결제"), &OrderController::payCard},
        {QStringLiteral("배달대행 요청"), &OrderController::requestDelivery},
        {QStringLiteral("현금결제"), &OrderController::payCash},
        {QStringLiteral("주문서출력"), &OrderController::printOrder},
    };
    // Buttons fill two columns row by row: index 3 goes to row 1, column 1, and the nine actions
    // end at index 9, which puts Close at row 4, column 1.
    int index = 0;
    for (const auto &[caption, action] : actions) {
        auto *button = new QPushButton(caption);
        button->setMinimumSize(120, 64);
        connect(button, &QPushButton::clicked, &m_order, action);
        grid->addWidget(button, index / 2, index % 2);
        m_buttons << button;
        ++index;
    }
    auto *close = new QPushButton(QStringLiteral("닫기"));
    close->setMinimumSize(120, 64);
    // Close goes through closeEvent, so the controller's FormClose still runs.
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    grid->addWidget(close, index / 2, index % 2);
    m_buttons << close;
    return panel;
}

void TfrmSetOrder::OrderView(const OrderTarget &target)
{
    // The order is opened before the window is shown, so the first paint already has its lines;
    // raise and activateWindow bring a window that is already open to the front.
    m_order.open(target);
    show();
    raise();
    activateWindow();
}

QPushButton *TfrmSetOrder::button(const QString &caption) const
{
    // The first button whose text matches exactly is returned, or nullptr when none matches.
    for (QPushButton *button : m_buttons)
        if (button->text() == caption)
            return button;
    return nullptr;
}

void TfrmSetOrder::showCategories()
{
    // Deleting a button also takes it out of the column layout before the new buttons are
    // inserted.
    qDeleteAll(btnCategory);
    btnCategory.clear();
    const QList<TCategory> &categories = m_order.categories();
    for (int i = 0; i < categories.size(); ++i) {
        auto *button = new QPushButton(categories[i].nLNAME);
        button->setFixedSize(145, 65);
        QFont font(QStringLiteral("Tahoma"));
        font.setBold(true);
        font.setPixelSize(20);
        button->setFont(font);
        paint(button, QColor(0xF5, 0xA4, 0x5A));
        // The index is captured, so pressCategory receives the button's position in the list.
        connect(button, &QPushButton::clicked, this, [this, i] { m_order.pressCategory(i); });
        m_categoryColumn->insertWidget(i, button);
        btnCategory << button;
    }
}

void TfrmSetOrder::showTiles()
{
    qDeleteAll(m_tiles);
    m_tiles.clear();
    const QList<TProduct> &products = m_order.products();
    for (int i = 0; i < products.size(); ++i) {
        auto *tile = new QPushButton(products[i].nP_NAME + QLatin1Char('\n') + formatMoney(products[i].nPRICE_S),
                                     m_tileArea);
        // Tiles are placed by hand in five columns: item 7 sits in column 2, row 1, at (370, 85),
        // with each tile 180 by 80 inside a 185 by 85 cell.
        tile->setGeometry((i % 5) * 185, (i / 5) * 85, 180, 80);
        QFont font = tile->font();
        font.setBold(true);
        tile->setFont(font);
        connect(tile, &QPushButton::clicked, this, [this, i] { m_order.pressItem(i); });
        // Children added to a widget that is already visible stay hidden until they are shown.
        tile->show();
        m_tiles << tile;
    }
    // Rows are rounded up with a floor of two: 12 items give (12 + 4) / 5 = 3 rows, a height of
    // 255.
    m_tileArea->setMinimumHeight(std::max<int>(2, int((products.size() + 4) / 5)) * 85);
    paintTiles();
}

void TfrmSetOrder::paintTiles()
{
    const QList<TProduct> &products = m_order.products();
    // Tiles and products share their index, since both come from the same list in showTiles.
    for (int i = 0; i < m_tiles.size(); ++i)
        paint(m_tiles[i], m_order.onOrder(products[i].nP_CODE) ? TileOnOrder : TileFree);
}

void TfrmSetOrder::showLines()
{
    const QList<OrderLine> &lines = m_order.lines();
    // Painting is held back until every cell is set, instead of repainting after each one.
    ngOrderList->setUpdatesEnabled(false);
    ngOrderList->setRowCount(int(lines.size()));
    for (int row = 0; row < lines.size(); ++row) {
        const OrderLine &line = lines[row];
        ngOrderList->setItem(row, ColMenu, cell(line.name, Qt::AlignLeft | Qt::AlignVCenter));
        ngOrderList->setItem(row, ColCount, cell(QString::number(line.count)));
        ngOrderList->setItem(row, ColUnit, cell(formatMoney(line.unitPrice)));
        ngOrderList->setItem(row, ColAmount, cell(formatMoney(line.amount)));
        // The service column is never flagged; a service line shows instead by colouring its whole
        // row.
        ngOrderList->setItem(row, ColService, flagCell(false));
        ngOrderList->setItem(row, ColPacking, flagCell(line.packing));
        auto *bowl = flagCell(line.bowl);
        // A returned bowl turns its cell from red to the service colour.
        if (line.bowlReturned)
            bowl->setBackground(ServiceRow);
        ngOrderList->setItem(row, ColBowl, bowl);
        ngOrderList->setItem(row, ColLarge, flagCell(line.largePortion));
        // The row colour is applied after the flag cells, so in a service row it also covers any
        // red flag.
        if (line.service)
            for (int column = 0; column < ColumnCount; ++column)
                ngOrderList->item(row, column)->setBackground(ServiceRow);
    }
    ngOrderList->setUpdatesEnabled(true);
    const OrderFooter footer = m_order.footer();
    m_footer[1]->setText(QString::number(footer.count));
    m_footer[2]->setText(won(footer.unitSum));
    m_footer[3]->setText(won(footer.amount));
    // Tile colours depend on which items are on the order, so they are redrawn with every change
    // to the lines.
    paintTiles();
}

QStringList TfrmSetOrder::footerTexts() const
{
    QStringList texts;
    for (QLabel *label : m_footer)
        texts << label->text();
    return texts;
}

void TfrmSetOrder::showPriceKind()
{
    const PriceKind kinds[] = {PriceKind::Store, PriceKind::Packing, PriceKind::Delivery};
    for (int i = 0; i < 3; ++i)
        m_priceKinds[i]->setChecked(m_order.priceKind() == kinds[i]);
}

// A second press while the terminal holds a request would pay the lines twice.
void TfrmSetOrder::showTerminalWait()
{
    // These captions must stay identical to those given in buildActions, since the buttons are
    // found by their text.
    for (const QString &caption : {QStringLiteral("현금결제"), QStringLiteral("단말기 결제"), QStringLiteral("카드결제"),
                                  QStringLiteral("현금영수증발급")})
        button(caption)->setEnabled(!m_order.waitingForTerminal());
}

void TfrmSetOrder::showStatus()
{
    bsSkinStatusPanel2->setText(m_order.statusText());
}

// No printer took the order: the receipt is shown as it would have printed.
void TfrmSetOrder::showPreview(const PrintedDocument &receipt)
{
    // Having no parent, the dialog outlives the window; WA_DeleteOnClose frees it when it is
    // closed.
    auto *preview = new QDialog; // outlives the order window, which closes now
    preview->setObjectName(QStringLiteral("receiptPreview"));
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowTitle(QStringLiteral("주문서출력"));
    auto *paper = new QLabel;
    paper->setPixmap(QPixmap::fromImage(receipt.image()));
    auto *scroll = new QScrollArea;
    scroll->setWidget(paper);
    scroll->setAlignment(Qt::AlignHCenter);
    auto *layout = new QVBoxLayout(preview);
    layout->addWidget(scroll);
    // The width fits the receipt image plus a 48-pixel margin; the height is fixed at 720.
    preview->resize(paper->sizeHint().width() + 48, 720);
    preview->show();
}

void TfrmSetOrder::closeEvent(QCloseEvent *event)
{
    // The base handler accepts the close before the controller is told that the form is closing.
    QWidget::closeEvent(event);
    m_order.FormClose();
}

} // namespace qx::pos
