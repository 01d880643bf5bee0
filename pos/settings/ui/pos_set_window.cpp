/*
 * Builds the settings window with three tabs, menu, tables and other settings, each backed by its
 * own controller that holds the state and does the database work. User actions call the
 * controllers, and the controllers' change signals repaint the widgets through the show methods.
 * m_filling is set while widgets are filled from controller state, so the widgets' change signals
 * do not feed those values back as edits. Before a save, the take methods copy the widgets'
 * current values into the controller.
 */
#include "pos/settings/ui/pos_set_window.h"

#include "pos/settings/ui/table_layout_view.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qx::pos {

namespace {

QTableWidget *grid(const QStringList &headers)
{
    // A read-only grid that selects one whole row at a time; the last column stretches to fill the
    // width.
    auto *table = new QTableWidget(0, int(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

void fillRow(QTableWidget *table, int row, const QStringList &cells)
{
    // The table takes ownership of each new item; a row with fewer cells than columns leaves the
    // rest as they were.
    for (int column = 0; column < cells.size(); ++column)
        table->setItem(row, column, new QTableWidgetItem(cells[column]));
}

// "위로", "아래로", "확인", "선택 삭제", "새로고침" under a grid.
QHBoxLayout *gridButtons(QWidget *owner, std::function<void(int)> move, std::function<void()> confirm,
                         std::function<void()> remove, std::function<void()> reload)
{
    auto *row = new QHBoxLayout;
    const auto add = [&](const char *caption, std::function<void()> handler) {
        auto *button = new QPushButton(QString::fromUtf8(caption));
        // Connected with the owner as context, so the handlers are disconnected once the owner is
        // destroyed.
        QObject::connect(button, &QPushButton::clicked, owner, handler);
        row->addWidget(button);
    };
    add("위로", [move] { move(-1); });
    add("아래로", [move] { move(+1); });
    add("확인", confirm);
    add("선택 삭제", remove);
    add("새로고침", reload);
    return row;
}

QSpinBox *moneyBox()
{
    auto *box = new QSpinBox;
    // Prices run from 0 to 99999999, which fits the int the spin box holds.
    box->setRange(0, 99999999);
    box->setGroupSeparatorShown(true);
    box->setAlignment(Qt::AlignRight);
    return box;
}

const QStringList &portNumbers()
{
    // Port numbers 1 to 20 as plain text; the port combo boxes show "COM" before each and keep the
    // bare number as item data.
    static const QStringList ports = [] {
        QStringList list;
        for (int i = 1; i <= 20; ++i)
            list << QString::number(i);
        return list;
    }();
    return ports;
}

const QStringList &baudRates()
{
    static const QStringList rates = {QStringLiteral("2400"),  QStringLiteral("4800"),  QStringLiteral("9600"),
                                      QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("57600"),
                                      QStringLiteral("115200")};
    return rates;
}

} // namespace

// Each controller gets the same session and database; only the menu controller receives the
// window's confirmer, for its delete question.
TfrmPosSet::TfrmPosSet(const TUSER_INFO &session, TmsDB &db, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_menu(session, db, m_confirmer)
    , m_tables(session, db)
    , m_devices(session, db)
{
    setWindowTitle(QStringLiteral("POS 설정"));
    m_pages = new QTabWidget;
    m_pages->addTab(buildMenuTab(), QStringLiteral("메뉴 설정"));
    m_pages->addTab(buildTablesTab(), QStringLiteral("테이블 설정"));
    m_pages->addTab(buildOtherTab(), QStringLiteral("기타 설정"));
    // The stored row is read whenever the tab opens, so saving never writes
    // back settings that were not shown.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        // Only the other-settings tab reloads on switching; the menu and table tabs keep their
        // edits.
        if (index == OtherSettingsTab)
            m_devices.loadStoreSet();
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);

    for (NoticeSource *tab : std::initializer_list<NoticeSource *>{&m_menu, &m_tables, &m_devices})
        connect(tab, &NoticeSource::notice, this, &presentNotice);
    connect(&m_menu, &MenuSetController::categoriesChanged, this, &TfrmPosSet::showCategories);
    connect(&m_menu, &MenuSetController::itemsChanged, this, &TfrmPosSet::showItems);
    connect(&m_menu, &MenuSetController::editorChanged, this, &TfrmPosSet::showEditor);
    connect(&m_tables, &TableSetController::tablesChanged, this,
            [this](int floor) { m_floorViews[floor - 1]->showPositions(m_tables.tablePositions(floor)); });
    connect(&m_devices, &DeviceSetController::storeSetChanged, this, &TfrmPosSet::showStoreSet);
    resize(1200, 800);
}

void TfrmPosSet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shows from the window system, such as restoring from minimized, are skipped, so unsaved
    // edits survive; only a show requested by the program reloads.
    if (event->spontaneous())
        return;
    m_menu.loadCategories();
    m_tables.loadTables();
    // The table counts come from the session, so this text is set once per show.
    lbInfo->setText(m_tables.tableInfoText());
    if (m_pages->currentIndex() == OtherSettingsTab)
        m_devices.loadStoreSet();
}

// ---- menu ------------------------------------------------------------------

QWidget *TfrmPosSet::buildMenuTab()
{
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(buildCategoryGroup(), 1);
    layout->addWidget(buildItemGroup(), 3);
    return page;
}

QWidget *TfrmPosSet::buildCategoryGroup()
{
    auto *group = new QGroupBox(QStringLiteral("상품 분류"));
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(new QLabel(QStringLiteral("분류명을 입력하십시오.")));
    auto *entry = new QHBoxLayout;
    edCategory = new QLineEdit;
    auto *ok = new QPushButton(QStringLiteral("OK"));
    connect(ok, &QPushButton::clicked, this, [this] {
        m_menu.addCategory(edCategory->text());
        edCategory->clear();
    });
    connect(edCategory, &QLineEdit::returnPressed, ok, &QPushButton::click);
    entry->addWidget(edCategory);
    entry->addWidget(ok);
    layout->addLayout(entry);
    ngLcode = grid({QStringLiteral("구분명")});
    connect(ngLcode, &QTableWidget::currentCellChanged, this, [this](int row) {
        // showCategories moves the current cell while filling; without the guard it would report
        // that row back as a user choice.
        if (!m_filling)
            m_menu.selectCategoryRow(row);
    });
    layout->addWidget(ngLcode, 1);
    layout->addLayout(gridButtons(
        this, [this](int step) { m_menu.moveCategory(step); }, [this] { m_menu.confirmCategorySort(); },
        [this] { m_menu.deleteCategory(); }, [this] { m_menu.loadCategories(); }));
    return group;
}

QWidget *TfrmPosSet::buildItemGroup()
{
    auto *group = new QGroupBox(QStringLiteral("상품 정보"));
    auto *layout = new QVBoxLayout(group);
    auto *form = new QGridLayout;
    cbCategory = new QComboBox;
    connect(cbCategory, &QComboBox::currentIndexChanged, this, [this] {
        // Item data is the lcode, and an empty string for the first entry, so that choice clears
        // the item list.
        if (!m_filling)
            m_menu.chooseCategory(cbCategory->currentData().toString());
    });
    edPname = new QLineEdit;
    form->addWidget(new QLabel(QStringLiteral("상품 분류")), 0, 0);
    form->addWidget(cbCategory, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("메뉴명")), 0, 2);
    form->addWidget(edPname, 0, 3, 1, 3);

    auto *prices = new QGroupBox(QStringLiteral("메뉴 가격"));
    auto *priceLayout = new QGridLayout(prices);
    const char *captions[6] = {"매장", "포장", "배달", "매장(곱)", "포장(곱)", "배달(곱)"};
    for (int i = 0; i < 6; ++i) {
        m_prices[i] = moneyBox();
        priceLayout->addWidget(new QLabel(QString::fromUtf8(captions[i])), i / 3, (i % 3) * 2);
        priceLayout->addWidget(m_prices[i], i / 3, (i % 3) * 2 + 1);
        // Typing a price copies it into the prices that follow it.
        connect(m_prices[i], &QSpinBox::valueChanged, this, [this, i](int value) {
            if (m_filling)
                return;
            // The other fields are taken first; otherwise showEditor would overwrite unsaved
            // entries with the editor's old values.
            takeEditor();
            // E.g. 5000 in the store box sets all six prices; showEditor then fills the other
            // boxes under m_filling, so their own valueChanged does not copy again.
            typePrice(m_menu.editor(), PriceField(i), value);
            showEditor();
        });
    }
    form->addWidget(prices, 1, 0, 1, 6);

    auto *setBox = new QGroupBox(QStringLiteral("세트 여부"));
    auto *setLayout = new QHBoxLayout(setBox);
    m_setMenu = new QButtonGroup(this);
    const char *setCaptions[4] = {"지정안함", "세트대분류", "세트중분류", "세트소분류"};
    for (int i = 0; i < 4; ++i) {
        auto *radio = new QRadioButton(QString::fromUtf8(setCaptions[i]));
        m_setMenu->addButton(radio, i);
        setLayout->addWidget(radio);
    }
    m_service = new QCheckBox(QStringLiteral("서비스 메뉴"));
    m_coupon = new QCheckBox(QStringLiteral("쿠폰 메뉴"));
    setLayout->addWidget(m_service);
    setLayout->addWidget(m_coupon);
    form->addWidget(setBox, 2, 0, 1, 4);

    auto *other = new QGroupBox(QStringLiteral("기타 설정"));
    auto *otherLayout = new QHBoxLayout(other);
    m_tax = new QCheckBox(QStringLiteral("과세"));
    edPointRate = new QSpinBox;
    edPointRate->setRange(0, 100);
    otherLayout->addWidget(m_tax);
    otherLayout->addWidget(new QLabel(QStringLiteral("적립 포인트")));
    otherLayout->addWidget(edPointRate);
    otherLayout->addWidget(new QLabel(QStringLiteral("%")));
    form->addWidget(other, 2, 4, 1, 2);
    auto *save = new QPushButton(QStringLiteral("저장"));
    connect(save, &QPushButton::clicked, this, [this] {
        // The widgets are copied into the editor first; the category is not read from the combo
        // but from the controller's chosen category.
        takeEditor();
        m_menu.saveItem();
    });
    form->addWidget(save, 3, 5);
    layout->addLayout(form);

    ngProduct = grid({QStringLiteral("상품코드"), QStringLiteral("메뉴명"), QStringLiteral("매장가"), QStringLiteral("포장가"),
                      QStringLiteral("배달가"), QStringLiteral("매장가(곱)"), QStringLiteral("포장가(곱)"), QStringLiteral("배달가(곱)"),
                      QStringLiteral("세트 여부"), QStringLiteral("서비스메뉴"), QStringLiteral("쿠폰메뉴"), QStringLiteral("과세"),
                      QStringLiteral("적립포인트")});
    // Only clicks load the editor; the current cell set by showItems does not.
    connect(ngProduct, &QTableWidget::cellClicked, this, [this](int row) { m_menu.selectItemRow(row); });
    layout->addWidget(ngProduct, 1);
    layout->addLayout(gridButtons(
        this, [this](int step) { m_menu.moveItem(step); }, [this] { m_menu.confirmItemSort(); },
        [this] { m_menu.deleteItem(); }, [this] { m_menu.loadItems(); }));
    return group;
}

void TfrmPosSet::showCategories()
{
    // Guarded because both the grid's current cell and the combo box index change while filling.
    m_filling = true;
    const QList<TCategory> &categories = m_menu.categories();
    ngLcode->setRowCount(int(categories.size()));
    for (int row = 0; row < categories.size(); ++row)
        fillRow(ngLcode, row, {categories[row].nLNAME});
    ngLcode->setCurrentCell(m_menu.selectedCategoryRow(), 0);
    cbCategory->clear();
    cbCategory->addItem(QStringLiteral("분류선택"), QString());
    for (const TCategory &category : categories)
        cbCategory->addItem(category.nLNAME, category.nLCODE);
    // findData gives -1 when the chosen category no longer exists, and max falls back to the first
    // entry.
    cbCategory->setCurrentIndex(std::max(0, cbCategory->findData(m_menu.chosenCategory())));
    m_filling = false;
}

void TfrmPosSet::showItems()
{
    // Runs without m_filling, because setCurrentCell on the item grid has no connection that would
    // act on it.
    const QList<TProduct> &items = m_menu.items();
    ngProduct->setRowCount(int(items.size()));
    for (int row = 0; row < items.size(); ++row) {
        const TProduct &p = items[row];
        fillRow(ngProduct, row,
                {p.nP_CODE, p.nP_NAME, QString::number(p.nPRICE_S), QString::number(p.nPRICE_P), QString::number(p.nPRICE_D),
                 QString::number(p.nPRICE_S2), QString::number(p.nPRICE_P2), QString::number(p.nPRICE_D2),
                 setMenuText(p.nSET_MENU), serviceText(p.nSERVICE_MENU), couponText(p.nCOUPON_MENU), taxText(p.nTAX_YN),
                 QString::number(p.nPOINT_RATE)});
    }
    if (!items.isEmpty())
        ngProduct->setCurrentCell(m_menu.selectedItemRow(), 0);
    // The editor is repainted too, since loading items can change the chosen category.
    showEditor();
}

void TfrmPosSet::showEditor()
{
    m_filling = true;
    const TProduct &e = m_menu.editor();
    // An item picked from the list can change the chosen category, so the combo follows it.
    cbCategory->setCurrentIndex(std::max(0, cbCategory->findData(m_menu.chosenCategory())));
    edPname->setText(e.nP_NAME);
    const qint64 prices[6] = {e.nPRICE_S, e.nPRICE_P, e.nPRICE_D, e.nPRICE_S2, e.nPRICE_P2, e.nPRICE_D2};
    for (int i = 0; i < 6; ++i)
        m_prices[i]->setValue(int(prices[i]));
    // Set codes outside 0..3 show as the nearest radio button.
    m_setMenu->button(std::clamp(e.nSET_MENU, 0, 3))->setChecked(true);
    m_service->setChecked(e.nSERVICE_MENU);
    m_coupon->setChecked(e.nCOUPON_MENU);
    m_tax->setChecked(e.nTAX_YN);
    edPointRate->setValue(e.nPOINT_RATE);
    m_filling = false;
}

void TfrmPosSet::takeEditor()
{
    TProduct &e = m_menu.editor();
    e.nP_NAME = edPname->text();
    qint64 *prices[6] = {&e.nPRICE_S, &e.nPRICE_P, &e.nPRICE_D, &e.nPRICE_S2, &e.nPRICE_P2, &e.nPRICE_D2};
    for (int i = 0; i < 6; ++i)
        *prices[i] = m_prices[i]->value();
    // checkedId is -1 when no radio is checked, which is saved as 0.
    e.nSET_MENU = std::max(0, m_setMenu->checkedId());
    e.nSERVICE_MENU = m_service->isChecked();
    e.nCOUPON_MENU = m_coupon->isChecked();
    e.nTAX_YN = m_tax->isChecked();
    e.nPOINT_RATE = edPointRate->value();
}

// ---- tables ----------------------------------------------------------------

QWidget *TfrmPosSet::buildTablesTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    lbInfo = new QLabel;
    layout->addWidget(lbInfo);
    auto *floors = new QTabWidget;
    floors->setTabPosition(QTabWidget::East);
    // One page per floor, numbered from 1 to match the controller's floor numbers.
    for (int floor = 1; floor <= TableSetController::FloorCount; ++floor)
        floors->addTab(buildFloorPage(floor), QStringLiteral("%1층 설정").arg(floor));
    layout->addWidget(floors, 1);
    return page;
}

QWidget *TfrmPosSet::buildFloorPage(int floor)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *buttons = new QHBoxLayout;
    const auto add = [&](const QString &caption, auto handler) {
        auto *button = new QPushButton(caption);
        connect(button, &QPushButton::clicked, this, handler);
        buttons->addWidget(button);
    };
    add(QStringLiteral("테이블 추가"), [this, floor] { m_tables.addTable(floor); });
    add(QStringLiteral("테이블 삭제"), [this, floor] { m_tables.removeTable(floor); });
    add(QStringLiteral("설정 저장"), [this, floor] { m_tables.saveTables(floor); });
    buttons->addSpacing(24);
    buttons->addWidget(new QLabel(QStringLiteral("가로 테이블 수")));
    auto *across = new QSpinBox;
    across->setRange(1, 100);
    // Five tables per row until changed; the range keeps at least one.
    across->setValue(5);
    buttons->addWidget(across);
    add(QStringLiteral("자동배치"), [this, floor, across] { m_tables.autoArrange(floor, across->value()); });
    buttons->addStretch(1);
    layout->addLayout(buttons);

    auto *view = new TableLayoutView;
    // Kept so the tablesChanged handler can find this floor's view.
    m_floorViews[floor - 1] = view;
    connect(view, &TableLayoutView::dropped, this,
            [this, floor](int index, QPoint topLeft) { m_tables.placeTable(floor, index, topLeft); });
    auto *scroll = new QScrollArea;
    scroll->setWidget(view);
    layout->addWidget(scroll, 1);
    return page;
}

// ---- other settings --------------------------------------------------------

QWidget *TfrmPosSet::buildOtherTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *ports = new QGroupBox(QStringLiteral("시리얼포트 사용 설정"));
    auto *portLayout = new QGridLayout(ports);
    const char *devices[3] = {"단말기 결제 사용", "콜스타CID 사용", "주방프린터 사용"};
    for (int i = 0; i < 3; ++i) {
        m_deviceUsed[i] = new QCheckBox(QString::fromUtf8(devices[i]));
        m_devicePort[i] = new QComboBox;
        for (const QString &port : portNumbers())
            m_devicePort[i]->addItem(QStringLiteral("COM") + port, port);
        m_deviceRate[i] = new QComboBox;
        m_deviceRate[i]->addItems(baudRates());
        // 9600 is preselected for devices whose stored rate is never shown.
        m_deviceRate[i]->setCurrentText(QStringLiteral("9600"));
        portLayout->addWidget(m_deviceUsed[i], i, 0);
        portLayout->addWidget(m_devicePort[i], i, 1);
        portLayout->addWidget(m_deviceRate[i], i, 2);
    }
    auto *options = new QGroupBox(QStringLiteral("기타 설정"));
    auto *optionLayout = new QVBoxLayout(options);
    m_callPrint = new QCheckBox(QStringLiteral("전화가 오면 전화 번호 인쇄"));
    m_autoSms = new QCheckBox(QStringLiteral("주문 배송시 자동 문자 발송"));
    m_dualMonitor = new QCheckBox(QStringLiteral("듀얼 모니터 사용"));
    for (QCheckBox *box : {m_callPrint, m_autoSms, m_dualMonitor})
        optionLayout->addWidget(box);
    auto *save = new QPushButton(QStringLiteral("설정 저장"));
    connect(save, &QPushButton::clicked, this, [this] {
        // The widgets are copied into the controller before saving, so unsaved checkbox changes
        // are included.
        takeStoreSet();
        m_devices.saveStoreSet();
    });
    layout->addWidget(ports);
    layout->addWidget(options);
    layout->addWidget(save, 0, Qt::AlignLeft);
    layout->addStretch(1);
    return page;
}

void TfrmPosSet::showStoreSet()
{
    const StoreDeviceSettings &set = m_devices.storeSet();
    for (int i = 0; i < 3; ++i) {
        m_deviceUsed[i]->setChecked(set.device(i).used);
        // For unused devices the port and rate combos keep whatever they last showed.
        if (set.device(i).used) {
            // A stored port not in the list gives -1, and max falls back to COM1.
            m_devicePort[i]->setCurrentIndex(std::max(0, m_devicePort[i]->findData(set.device(i).port)));
            m_deviceRate[i]->setCurrentText(set.device(i).rate);
        }
    }
    m_callPrint->setChecked(set.callPrint);
    m_autoSms->setChecked(set.autoSms);
    m_dualMonitor->setChecked(set.dualMonitor);
}

void TfrmPosSet::takeStoreSet()
{
    // Built from a fresh value, so every field comes from the widgets and none from earlier state.
    StoreDeviceSettings set;
    for (int i = 0; i < 3; ++i)
        set.device(i) = {m_deviceUsed[i]->isChecked(), m_devicePort[i]->currentData().toString(), m_deviceRate[i]->currentText()};
    set.callPrint = m_callPrint->isChecked();
    set.autoSms = m_autoSms->isChecked();
    set.dualMonitor = m_dualMonitor->isChecked();
    m_devices.setStoreSet(set);
}

} // namespace qx::pos
