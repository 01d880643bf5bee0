/*
 * Builds the roll-out quick entry side panel and keeps it in step with QuickEntryController. The
 * entry fields, radio buttons, check boxes and send buttons write straight to the controller. The
 * controller's fieldsChanged and focusRequested signals come back through refreshFields and
 * focusField. The panel is either rolled in, showing only the vertical handle button, or rolled
 * out, showing the body. While the pin button is checked, the panel stays out when the pointer
 * leaves it. The favourite areas and delivery streets come from the controller's session lists
 * through reloadLists.
 */
#include "quick_entry_panel.h"

#include "core/startup_load.h"
#include "core/money.h"
#include "store/quick_entry/favourite_areas.h"
#include "store/quick_entry/quick_entry_controller.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace qx::store {

namespace {

// Readable at a counter: the Korean face at a size seen from a step away.
QFont counterFont()
{
    // If this family is not installed, Qt's font matching picks the nearest face it has.
    QFont font(QStringLiteral("Noto Sans CJK KR"));
    font.setPointSize(11);
    return font;
}

QString moneyText(qint64 amount)
{
    // Zero shows as an empty field rather than "0", so an amount not yet entered reads blank. For
    // example, 0 gives "" and 3000 goes through formatMoney.
    return amount == 0 ? QString() : formatMoney(amount);
}

// FavouriteColumns comes last, so it equals the column count (7). It sizes the header labels, the
// width array and the cell array below.
enum FavouriteColumn { ColNo, ColAddr, ColPrice, ColDistance, ColMemo, ColRealAddr, ColGps, FavouriteColumns };

} // namespace

QuickEntryPanel::QuickEntryPanel(QuickEntryController &controller, DeploymentSettings settings, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_settings(std::move(settings))
{
    setObjectName(QStringLiteral("QuickEntryPanel"));
    // Set on the panel, so every child widget built below inherits the counter font.
    setFont(counterFont());

    // The newlines stack the caption one character per line, making a narrow vertical strip. It
    // starts hidden because the body starts shown, that is, rolled out.
    m_handle = new QPushButton(QStringLiteral("간\n편\n접\n수\n하\n기"), this);
    m_handle->setObjectName(QStringLiteral("btnRollOut"));
    m_handle->hide();
    connect(m_handle, &QPushButton::clicked, this, &QuickEntryPanel::rollOut);

    m_body = new QWidget(this);
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(4, 4, 4, 4);
    // The order here is the top-to-bottom order of the body; the tab widget added last gets
    // stretch 1 and takes the remaining height.
    body->addWidget(buildHeader());
    body->addWidget(buildFields());
    body->addWidget(buildOptions());
    body->addWidget(buildSendButtons());
    body->addWidget(buildMemoPanel());
    auto *tabs = new QTabWidget(m_body);
    tabs->setObjectName(QStringLiteral("tabAreas"));
    tabs->addTab(buildFavouritesTab(), QStringLiteral("자주찾는 지역"));
    tabs->addTab(buildAddressTab(), QStringLiteral("주소검색"));
    body->addWidget(tabs, 1);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_handle);
    layout->addWidget(m_body, 1);

    // These connections come after every widget exists, because refreshFields and focusField touch
    // the edits directly.
    connect(&m_controller, &QuickEntryController::fieldsChanged, this, &QuickEntryPanel::refreshFields);
    connect(&m_controller, &QuickEntryController::focusRequested, this, &QuickEntryPanel::focusField);
    // reloadLists needs m_favourites and m_areas, which only the build calls above create.
    reloadLists();
    refreshFields();
}

QuickEntryPanel::~QuickEntryPanel() = default;

QWidget *QuickEntryPanel::buildHeader()
{
    auto *header = new QWidget(m_body);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(QStringLiteral("간편접수하기"), header);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    title->setFont(bold);
    m_pin = new QToolButton(header);
    m_pin->setObjectName(QStringLiteral("btnPin"));
    m_pin->setText(QStringLiteral("고정"));
    m_pin->setCheckable(true);
    auto *close = new QPushButton(QStringLiteral("닫기"), header);
    close->setObjectName(QStringLiteral("btnRollIn"));
    // Unpins first. Otherwise, after the next roll-out through the handle, the panel would stay
    // pinned and not roll in on leave.
    connect(close, &QPushButton::clicked, this, [this] {
        m_pin->setChecked(false);
        rollIn();
    });
    row->addWidget(title, 1);
    row->addWidget(m_pin);
    row->addWidget(close);
    return header;
}

QLineEdit *QuickEntryPanel::addEdit(const QString &objectName)
{
    auto *edit = new QLineEdit(m_body);
    edit->setObjectName(objectName);
    // m_enterOrder follows creation order, so Enter walks phone, address, detail address,
    // distance, fee, price, memo. On memo, the last edit, Enter stays put.
    m_enterOrder << edit;
    // Enter moves on to the next field, as a counter clerk types.
    connect(edit, &QLineEdit::returnPressed, this, [this, edit] {
        const qsizetype at = m_enterOrder.indexOf(edit);
        if (at + 1 < m_enterOrder.size())
            m_enterOrder[at + 1]->setFocus();
    });
    return edit;
}

QWidget *QuickEntryPanel::buildFields()
{
    auto *box = new QWidget(m_body);
    auto *form = new QFormLayout(box);
    form->setContentsMargins(0, 0, 0, 0);

    m_phone = addEdit(QStringLiteral("cxEdt_Tel"));
    m_addr1 = addEdit(QStringLiteral("cxEdt_Addr1"));
    m_addr3 = addEdit(QStringLiteral("cxEdt_Addr3"));
    m_distance = addEdit(QStringLiteral("cxEdt_Distance"));
    m_fee = addEdit(QStringLiteral("cxEdt_DeliveryFee"));
    m_price = addEdit(QStringLiteral("cxEdt_Price"));
    m_memo = addEdit(QStringLiteral("cxEdt_Memo"));
    // The controller decides whether the address may be typed or only filled from a picked area.
    m_addr1->setReadOnly(m_controller.addressReadOnly());
    for (QLineEdit *money : {m_fee, m_price, m_distance})
        money->setAlignment(Qt::AlignRight);

    connect(m_phone, &QLineEdit::textEdited, &m_controller, &QuickEntryController::setPhone);
    connect(m_addr1, &QLineEdit::textEdited, &m_controller, &QuickEntryController::setAddress);
    connect(m_addr3, &QLineEdit::textEdited, &m_controller, &QuickEntryController::setDetailAddress);
    connect(m_memo, &QLineEdit::textEdited, &m_controller, &QuickEntryController::setMemo);
    connect(m_fee, &QLineEdit::textEdited, &m_controller, &QuickEntryController::setDeliveryFeeText);
    connect(m_price, &QLineEdit::textEdited, &m_controller, &QuickEntryController::setGoodsPriceText);
    // Distance goes to the controller only when editing finishes (Enter or focus loss), and only
    // if the user changed the text. Programmatic setText clears the modified flag, so
    // refreshFields never triggers distanceEdited.
    connect(m_distance, &QLineEdit::editingFinished, this, [this] {
        if (m_distance->isModified())
            m_controller.distanceEdited(m_distance->text());
        // Clearing the flag stops a second Enter or a later focus loss from sending the same
        // distance again.
        m_distance->setModified(false);
    });

    m_lbOverTime = new QLabel(box);
    m_lbOverTime->setObjectName(QStringLiteral("lbOverTime"));
    m_lbOverTime2 = new QLabel(box);
    m_lbOverTime2->setObjectName(QStringLiteral("lbOverTime2"));
    // Both surcharge labels stay hidden until showSurcharges gives them text and visibility.
    for (QLabel *label : {m_lbOverTime, m_lbOverTime2}) {
        label->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
        label->hide();
    }
    auto *surcharges = new QHBoxLayout;
    surcharges->addWidget(m_lbOverTime);
    surcharges->addWidget(m_lbOverTime2);
    surcharges->addStretch();

    form->addRow(QStringLiteral("전화번호"), m_phone);
    form->addRow(QStringLiteral("주소"), m_addr1);
    form->addRow(QStringLiteral("상세주소"), m_addr3);
    form->addRow(QStringLiteral("거리"), m_distance);
    form->addRow(QStringLiteral("배달료"), m_fee);
    form->addRow(QStringLiteral("결제금액"), m_price);
    form->addRow(QStringLiteral("메모"), m_memo);
    // A layout row without a label spans both form columns.
    form->addRow(surcharges);
    return box;
}

QWidget *QuickEntryPanel::buildOptions()
{
    auto *box = new QWidget(m_body);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);

    // Each button's id is its caption index, so idClicked hands that index to the controller
    // setter. If the stored value matches no index, no button starts checked.
    auto addRadios = [this, box, grid](int row, const QStringList &captions, int checked, const QString &name,
                                       void (QuickEntryController::*write)(int)) {
        auto *group = new QButtonGroup(box);
        group->setObjectName(name);
        for (int i = 0; i < captions.size(); ++i) {
            auto *radio = new QRadioButton(captions[i], box);
            radio->setChecked(i == checked);
            group->addButton(radio, i);
            grid->addWidget(radio, row, i);
        }
        connect(group, &QButtonGroup::idClicked, &m_controller, write);
    };
    addRadios(0, QuickEntryController::goodTypeNames(), m_controller.userSet().GoodType, QStringLiteral("grpGoodType"),
              &QuickEntryController::setGoodType);
    addRadios(1, QuickEntryController::pickUpCaptions(), m_controller.userSet().ReqTime, QStringLiteral("grpReqTime"),
              &QuickEntryController::setReqTime);

    struct Check {
        const char *caption;
        const char *name;
        QString TUSER_SET::*flag;
        void (QuickEntryController::*write)(bool);
    };
    // Each entry pairs a caption and object name with the TUSER_SET field that gives the starting
    // state and the controller setter that records clicks.
    const Check checks[] = {
        {"통", "chkStockUse", &TUSER_SET::StockUse, &QuickEntryController::setStockUse},
        {"묶음주문", "chkGoodsAdd", &TUSER_SET::GoodsAdd, &QuickEntryController::setGoodsAdd},
        {"기사배차 후 조리시작", "chkQookStatus", &TUSER_SET::QookStatus, &QuickEntryController::setQookStatus},
        {"매장 카드 결제기 사용", "chkStoreCard", &TUSER_SET::StoreCard, &QuickEntryController::setStoreCard},
    };
    int column = 0;
    int row = 2;
    for (const Check &check : checks) {
        auto *box2 = new QCheckBox(QString::fromUtf8(check.caption), box);
        box2->setObjectName(QString::fromLatin1(check.name));
        // Only the text "1" means checked; any other value, empty included, leaves the box
        // unchecked.
        box2->setChecked(m_controller.userSet().*check.flag == QLatin1String("1"));
        connect(box2, &QCheckBox::clicked, &m_controller, check.write);
        grid->addWidget(box2, row, column, 1, 3);
        // Boxes go two to a row, each spanning three grid columns. The first goes to (2,0), the
        // second to (2,3), the third to (3,0) and the fourth to (3,3).
        column = column == 0 ? 3 : 0;
        row += column == 0 ? 1 : 0;
    }
    return box;
}

QWidget *QuickEntryPanel::buildSendButtons()
{
    auto *box = new QWidget(m_body);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    // One send button per payment type, in columns 0, 1 and 2; the object name carries the type's
    // integer value.
    const std::pair<const char *, BuyType> sends[] = {
        {"현금", BuyType::Cash}, {"카드", BuyType::Card}, {"선결제", BuyType::Prepaid}};
    int column = 0;
    for (const auto &[caption, type] : sends) {
        auto *button = new QPushButton(QString::fromUtf8(caption), box);
        button->setObjectName(QStringLiteral("btnSend%1").arg(int(type)));
        button->setMinimumHeight(44);
        // The structured binding is copied into its own capture, since C++17 lambdas cannot
        // capture structured bindings directly.
        connect(button, &QPushButton::clicked, this, [this, type = type] { m_controller.send(type); });
        grid->addWidget(button, 0, column++);
    }

    auto *map = new QPushButton(QStringLiteral("지도로 검색"), box);
    map->setObjectName(QStringLiteral("btnMapSearch"));
    connect(map, &QPushButton::clicked, this, &QuickEntryPanel::mapSearchRequested);

    auto *phrases = new QToolButton(box);
    phrases->setObjectName(QStringLiteral("btnPhrases"));
    phrases->setText(QStringLiteral("상용구"));
    phrases->setPopupMode(QToolButton::InstantPopup);
    phrases->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *menu = new QMenu(phrases);
    // Each stock phrase, picked from the menu, is put in front by the controller. The last action
    // opens the user's own phrase panel instead.
    for (const QString &phrase : QuickEntryController::setPhrases())
        menu->addAction(phrase, this, [this, phrase] { m_controller.prependPhrase(phrase); });
    menu->addAction(QStringLiteral("사용자설정"), this, &QuickEntryPanel::showMemoPanel);
    phrases->setMenu(menu);

    // The map button sits under the first two send buttons and the phrase menu under the third.
    grid->addWidget(map, 1, 0, 1, 2);
    grid->addWidget(phrases, 1, 2);
    return box;
}

QWidget *QuickEntryPanel::buildMemoPanel()
{
    m_memoPanel = new QFrame(m_body);
    m_memoPanel->setObjectName(QStringLiteral("pnlMemoText"));
    m_memoPanel->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(m_memoPanel);
    // Five phrase rows take grid rows 0 to 4; the save and close buttons follow in row 5.
    for (int i = 0; i < 5; ++i) {
        // The caption acts as the label to click: it puts the text in front
        // of the detail address.
        auto *label = new QPushButton(QStringLiteral("설정%1").arg(i + 1), m_memoPanel);
        label->setFlat(true);
        label->setObjectName(QStringLiteral("lbMsg%1").arg(i + 1));
        auto *edit = new QLineEdit(m_memoPanel);
        edit->setObjectName(QStringLiteral("edtMsg%1").arg(i + 1));
        m_memoEdits << edit;
        // Reads the edit's current text at click time, so text typed but not yet saved is used as
        // well.
        connect(label, &QPushButton::clicked, this, [this, edit] { m_controller.prependPhrase(edit->text()); });
        grid->addWidget(label, i, 0);
        grid->addWidget(edit, i, 1);
    }
    auto *save = new QPushButton(QStringLiteral("저  장"), m_memoPanel);
    save->setObjectName(QStringLiteral("btnMsgSave"));
    // Saves all five texts in row order, empty ones included.
    connect(save, &QPushButton::clicked, this, [this] {
        QStringList texts;
        for (QLineEdit *edit : m_memoEdits)
            texts << edit->text();
        m_controller.saveMemoTexts(texts);
    });
    auto *close = new QPushButton(QStringLiteral("닫  기"), m_memoPanel);
    close->setObjectName(QStringLiteral("btnMsgClose"));
    // Closing hides the panel without saving. showMemoPanel reloads from the controller, so
    // unsaved edits are lost on the next open.
    connect(close, &QPushButton::clicked, m_memoPanel, &QWidget::hide);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    grid->addLayout(buttons, 5, 0, 1, 2);
    m_memoPanel->hide();
    return m_memoPanel;
}

QWidget *QuickEntryPanel::buildFavouritesTab()
{
    // Created without a parent; addTab reparents it into the tab widget.
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    auto *keys = new QGridLayout;
    const QStringList &filterKeys = favouriteFilterKeys();
    for (int i = 0; i < filterKeys.size(); ++i) {
        auto *button = new QPushButton(filterKeys[i], tab);
        button->setObjectName(QStringLiteral("btnKey_") + filterKeys[i]);
        button->setMinimumWidth(36);
        connect(button, &QPushButton::clicked, this, [this, key = filterKeys[i]] { showFavourites(key); });
        // Keys go nine to a row; for example, key index 10 lands in row 1, column 1.
        keys->addWidget(button, i / 9, i % 9);
    }
    m_favourites = new QTableWidget(0, FavouriteColumns, tab);
    m_favourites->setObjectName(QStringLiteral("grdFavourites"));
    m_favourites->setHorizontalHeaderLabels({QStringLiteral("No"), QStringLiteral("주소"), QStringLiteral("금액"),
                                             QStringLiteral("거리"), QStringLiteral("메모"), QStringLiteral("실주소"),
                                             QStringLiteral("좌표")});
    m_favourites->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_favourites->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_favourites->verticalHeader()->hide();
    // Number, address, price, distance and memo fit the panel; the real
    // address and coordinates follow to the right.
    const int widths[FavouriteColumns] = {30, 150, 55, 45, 100, 220, 140};
    for (int column = 0; column < FavouriteColumns; ++column)
        m_favourites->setColumnWidth(column, widths[column]);
    // A click on any cell picks the row. The stored index, not the visible row number, tells the
    // controller which entry was chosen.
    connect(m_favourites, &QTableWidget::cellClicked, this, [this](int row, int) {
        // The UserRole of the number cell holds the entry's index into stMap, set by
        // showFavourites.
        m_controller.pickFavourite(m_favourites->item(row, ColNo)->data(Qt::UserRole).toInt());
    });
    layout->addLayout(keys);
    layout->addWidget(m_favourites, 1);
    return tab;
}

QWidget *QuickEntryPanel::buildAddressTab()
{
    // Like the favourites tab, it has no parent until addTab takes it.
    m_addressPage = new QWidget;
    auto *layout = new QHBoxLayout(m_addressPage);
    m_areas = new QListWidget(m_addressPage);
    m_areas->setObjectName(QStringLiteral("lstAreas"));
    m_areas->setMaximumWidth(140);
    connect(m_areas, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { chooseArea(item->text()); });
    layout->addWidget(m_areas);
    return m_addressPage;
}

void QuickEntryPanel::chooseArea(const QString &area)
{
    // The browser is made on the first area click. Until then the tab shows only the street list.
    if (!m_addressView) {
        m_addressView = new QWebEngineView(m_addressPage);
        m_addressPage->layout()->addWidget(m_addressView);
        connect(m_addressView, &QWebEngineView::titleChanged, &m_controller,
                &QuickEntryController::addressPageTitleChanged);
    }
    // Every click loads the search page afresh for the chosen area.
    m_addressView->load(QuickEntryController::addressSearchUrl(m_settings, area));
}

void QuickEntryPanel::reloadLists()
{
    // The distance column is hidden whenever the controller says distances are not shown.
    m_favourites->setColumnHidden(ColDistance, !m_controller.distanceShown());
    // The table starts on the rows for the last key of favouriteFilterKeys.
    showFavourites(favouriteFilterKeys().last());
    m_areas->clear();
    // The street list is rebuilt from the user map on each reload, so repeated calls do not pile
    // up items.
    m_areas->addItems(streetsOf(m_controller.lists().userMap));
}

void QuickEntryPanel::showFavourites(const QString &key)
{
    // The returned values are indices into stMap, in the order they are shown.
    const QList<int> rows = m_controller.favouriteRows(key);
    // setRowCount drops or adds rows to fit. setItem replaces, and the table deletes, the items of
    // a row that is reused.
    m_favourites->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const int i = rows[r];
        const StoreMapEntry &area = m_controller.lists().stMap[i];
        // The first cell numbers the shown rows from 1. The distance column shows gpsLen, and the
        // memo column shows the entry's type.
        const QString cells[FavouriteColumns] = {QString::number(r + 1), area.addr, area.price, area.gpsLen,
                                                 area.type, area.sAddr, area.gps};
        for (int c = 0; c < FavouriteColumns; ++c)
            m_favourites->setItem(r, c, new QTableWidgetItem(cells[c]));
        m_favourites->item(r, ColNo)->setData(Qt::UserRole, i);
    }
}

void QuickEntryPanel::refreshFields()
{
    const QuickEntryFields &f = m_controller.fields();
    const std::pair<QLineEdit *, QString> shown[] = {
        {m_phone, f.phone},
        {m_addr1, f.addr1},
        {m_addr3, f.addr3},
        {m_distance, f.distance},
        {m_fee, moneyText(f.deliveryFee)},
        {m_price, moneyText(f.goodsPrice)},
        {m_memo, f.memo},
    };
    // setText runs only on a real change. Otherwise a refresh caused by the user's own typing
    // would move the cursor to the end. setText does not emit textEdited, so no loop arises.
    for (const auto &[edit, text] : shown)
        if (edit->text() != text)
            edit->setText(text);
}

void QuickEntryPanel::focusField(QuickEntryField field)
{
    QLineEdit *edit = nullptr;
    switch (field) {
    case QuickEntryField::Phone: edit = m_phone; break;
    case QuickEntryField::Distance: edit = m_distance; break;
    case QuickEntryField::DeliveryFee: edit = m_fee; break;
    case QuickEntryField::GoodsPrice: edit = m_price; break;
    case QuickEntryField::Memo: edit = m_memo; break;
    case QuickEntryField::Address: edit = m_addr1; break;
    case QuickEntryField::DetailAddress: edit = m_addr3; break;
    }
    edit->setFocus();
    // Moves the cursor to the end of the text without selecting it.
    edit->end(false);
}

void QuickEntryPanel::showMemoPanel()
{
    const QStringList texts = m_controller.memoTexts();
    // value(i) gives an empty string past the end of the list, so fewer than five saved texts
    // leave the remaining edits blank.
    for (int i = 0; i < m_memoEdits.size(); ++i)
        m_memoEdits[i]->setText(texts.value(i));
    m_memoPanel->show();
}

void QuickEntryPanel::showSurcharges(const QuickEntrySurcharges &labels)
{
    const std::pair<QLabel *, const GaugeLabel *> shown[] = {{m_lbOverTime, &labels.lbOverTime},
                                                             {m_lbOverTime2, &labels.lbOverTime2}};
    // Each label copies both the text and the visibility of its gauge, so a hidden gauge hides its
    // label.
    for (const auto &[label, gauge] : shown) {
        label->setText(gauge->text);
        label->setVisible(gauge->visible);
    }
}

bool QuickEntryPanel::pinned() const
{
    return m_pin->isChecked();
}

bool QuickEntryPanel::rolledOut() const
{
    // isHidden reflects only the body's own hide or show calls, so the answer holds even before
    // the panel itself is shown.
    return !m_body->isHidden();
}

void QuickEntryPanel::rollOut()
{
    m_handle->hide();
    m_body->show();
}

void QuickEntryPanel::openPinned()
{
    rollOut();
    m_pin->setChecked(true);
    // Resets the controller after rolling out and pinning, so the board opens with empty fields.
    m_controller.reset();
}

void QuickEntryPanel::rollIn()
{
    m_body->hide();
    m_handle->show();
}

// The position check makes sure the pointer is really outside the panel's rectangle at that
// moment. While a pop-up such as the phrase menu is active, the panel stays out.
void QuickEntryPanel::leaveEvent(QEvent *event)
{
    // An unpinned panel rolls in when the pointer leaves it, but not for its
    // own pop-up menu.
    if (!pinned() && rolledOut() && !QApplication::activePopupWidget()
        && !rect().contains(mapFromGlobal(QCursor::pos())))
        rollIn();
    // The base handler still runs, whether or not the panel rolled in.
    QWidget::leaveEvent(event);
}

} // namespace qx::store
