/*
 * Builds the store's order board: a sortable grid over BoardModel seen through a
 * QSortFilterProxyModel, a two-row filter bar above it and a row of status panes below. The
 * widgets and the BoardController are kept in step both ways. applyFilters copies the payment
 * boxes, dates and hours into the controller, reload then asks it to search, and syncDates copies
 * the controller's dates, hours, update mode and state toggles back into the widgets. Rows pass
 * between the proxy's sorted order and the model's source rows whenever a selection or a
 * settlement goes to the controller, and after each model reset the selection is found again by
 * uid. Header moves and resizes are saved to the settings; m_restoring stops those saves while
 * restoreBands replays the stored layout. Dialogs and header sorting pause the controller's timer
 * and resume it afterwards.
 */
#include "order_board.h"
#include "colour_panel.h"
#include "core/message_box.h"
#include "core/ui/notice_boxes.h"
#include "core/paths.h"
#include "core/settings.h"
#include "orderdesk/order_record.h"
#include "orderdesk/xlsx_export.h"
#include "core/sound_player.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qx::store {

namespace od = qx::orderdesk;

namespace {

// A cell can be settled when it has text and that text does not contain "완료"; an empty cell and a
// completed one get no button and ignore clicks.
bool canSettle(const QString &text)
{
    return !text.isEmpty() && !text.contains(QStringLiteral("완료"));
}

// Draws the "완료상태" cell with its "확인" button where a settlement can
// be confirmed; only a click on that button confirms.
class SettlementDelegate : public QStyledItemDelegate {
public:
    using Confirm = std::function<void(const QModelIndex &)>;
    // The callback receives the proxy index of the clicked cell; the board passes one that
    // forwards it to settleAt.
    SettlementDelegate(Confirm confirm, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_confirm(std::move(confirm))
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The normal cell is painted first and the button is drawn over its right edge, so the
        // text stays visible to the left of the button.
        QStyledItemDelegate::paint(painter, option, index);
        if (!canSettle(index.data().toString()))
            return;
        const QRect button = buttonRect(option.rect);
        // save and restore keep this pen and brush from carrying over into the painting of the
        // next cell.
        painter->save();
        painter->setPen(QColor(0x55, 0x55, 0x55));
        painter->setBrush(QColor(0xf2, 0xf2, 0xf2));
        painter->drawRoundedRect(button, 3, 3);
        painter->setPen(Qt::black);
        painter->drawText(button, Qt::AlignCenter, QStringLiteral("확인"));
        painter->restore();
    }
    // Only a mouse release inside the button of a settleable cell confirms, and returning true
    // consumes it. Presses, double clicks and clicks elsewhere in the cell go to the base class,
    // so selecting the row still works.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        if (event->type() == QEvent::MouseButtonRelease && canSettle(index.data().toString())
            && buttonRect(option.rect).contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
            m_confirm(index);
            return true;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
    // paint and editorEvent share this rectangle, so the area that reacts is the area that is
    // drawn. Example: for a cell at x 0 that is 100 wide and 38 high, right() is 99, which gives x
    // 63, width 34, y 3 and height 32.
    static QRect buttonRect(const QRect &cell)
    {
        return QRect(cell.right() - 36, cell.top() + 3, 34, cell.height() - 6);
    }

private:
    Confirm m_confirm;
};

// Sunken, framed label used for each status pane and for the message pane.
QLabel *paneLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setContentsMargins(6, 1, 6, 1);
    return label;
}

} // namespace

Tfrm_JON::Tfrm_JON(BoardController *controller, ProgramSounds &sounds, IniFile &settings, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_sounds(sounds)
    , m_settings(settings)
    , m_model(new BoardModel(controller, settings.fileName(), this))
    , m_sorted(new QSortFilterProxyModel(this))
    , sg_counsel(new QTableView(this))
{
    setWindowTitle(QStringLiteral("접수현황"));
    // The controller's notices are shown through presentNotice for as long as this board exists.
    connect(controller, &BoardController::notice, this, &presentNotice);
    m_sorted->setSourceModel(m_model);
    // The proxy sorts by the model's SortRole, not by the displayed text.
    m_sorted->setSortRole(BoardModel::SortRole);
    sg_counsel->setModel(m_sorted);
    sg_counsel->setSelectionBehavior(QAbstractItemView::SelectRows);
    sg_counsel->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells never open an editor; the settlement click still reaches SettlementDelegate through
    // editorEvent.
    sg_counsel->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sg_counsel->setAlternatingRowColors(false);
    sg_counsel->verticalHeader()->hide();
    // Rows 38 pixels high, with wrapping and no elision, let a long cell break onto a second line
    // instead of being cut off.
    sg_counsel->verticalHeader()->setDefaultSectionSize(38);
    sg_counsel->setWordWrap(true);
    // The band widths are counter widths in pixels; a compact face keeps
    // every caption and time readable in them.
    QFont gridFont = sg_counsel->font();
    gridFont.setPointSizeF(9);
    sg_counsel->setFont(gridFont);
    sg_counsel->horizontalHeader()->setFont(gridFont);
    sg_counsel->setTextElideMode(Qt::ElideNone);
    sg_counsel->horizontalHeader()->setSectionsMovable(true);
    sg_counsel->horizontalHeader()->setSortIndicatorShown(true);
    // The delegate is parented to the grid, so it is deleted with it, and it is installed only on
    // the settlement column.
    sg_counsel->setItemDelegateForColumn(
        BoardModel::C_Settlement, new SettlementDelegate([this](const QModelIndex &index) { settleAt(index); }, sg_counsel));
    sg_counsel->setStyleSheet(QStringLiteral("QTableView { gridline-color: #c8c8c8; selection-background-color: #2a5db0; }"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(4);
    layout->addWidget(buildFilterBar());
    // A horizontal body holds the grid with stretch 1, so setSidePanel can later place a panel to
    // its right.
    m_body = new QHBoxLayout;
    m_body->addWidget(sg_counsel, 1);
    layout->addLayout(m_body, 1);
    layout->addWidget(buildStatusBar());

    QHeaderView *header = sg_counsel->horizontalHeader();
    // Every move or resize is saved at once; restoreBands raises m_restoring so its own moves do
    // not save a half-replayed layout.
    connect(header, &QHeaderView::sectionMoved, this, [this] { saveBands(); });
    connect(header, &QHeaderView::sectionResized, this, [this] { saveBands(); });
    // A click on the sorted column while it is ascending sorts it descending; any other click
    // sorts ascending. Example: column 3 ascending, click 3 gives descending, then a click on 5
    // gives 5 ascending. The current index then moves to the top row, and through currentChanged
    // that row becomes the controller's selection.
    connect(header, &QHeaderView::sectionClicked, this, [this](int logical) {
        m_controller->pauseTimer();
        const Qt::SortOrder order = m_sorted->sortColumn() == logical && m_sorted->sortOrder() == Qt::AscendingOrder
            ? Qt::DescendingOrder : Qt::AscendingOrder;
        m_sorted->sort(logical, order);
        sg_counsel->horizontalHeader()->setSortIndicator(logical, order);
        sg_counsel->setCurrentIndex(m_sorted->index(0, logical));
        m_controller->resumeTimer();
    });
    // Moving the current cell selects the matching source row in the controller.
    connect(sg_counsel->selectionModel(), &QItemSelectionModel::currentChanged, this, &Tfrm_JON::selectCurrent);
    // After each reset the row of the controller's selected uid is selected again, so a search
    // does not lose the selection.
    connect(m_sorted, &QAbstractItemModel::modelReset, this, &Tfrm_JON::restoreSelection);
    connect(m_controller, &BoardController::periodChanged, this, &Tfrm_JON::syncDates);
    connect(m_controller, &BoardController::panesChanged, this, &Tfrm_JON::updatePanes);
    // m_message exists only because buildStatusBar ran above, so this connection needs to come
    // after the layout is built.
    connect(m_controller, &BoardController::messageChanged, m_message, &QLabel::setText);
    // The saved column layout is applied first, then the widgets are filled from the controller,
    // then the panes.
    restoreBands();
    syncDates();
    updatePanes();
}

QWidget *Tfrm_JON::buildFilterBar()
{
    auto *bar = new QWidget(this);
    auto *rows = new QVBoxLayout(bar);
    rows->setContentsMargins(0, 0, 0, 0);
    auto *states = new QHBoxLayout;
    auto *search = new QHBoxLayout;
    rows->addLayout(states);
    rows->addLayout(search);

    // The "all" button mirrors the controller's allStates flag and is refreshed whenever a single
    // state is toggled.
    rb_chk_All = new QToolButton(bar);
    rb_chk_All->setText(QStringLiteral("전체"));
    rb_chk_All->setCheckable(true);
    rb_chk_All->setChecked(m_controller->allStates);
    states->addWidget(rb_chk_All);
    // Button i stands for state i + 1; the controller numbers states from 1, while m_stateButtons
    // and stateToggles are indexed from 0.
    for (int i = 0; i < od::StateCount; ++i) {
        auto *button = new QToolButton(bar);
        button->setText(od::storeStateName(i + 1));
        button->setCheckable(true);
        button->setChecked(m_controller->stateToggles[size_t(i)]);
        button->setMinimumWidth(48);
        m_stateButtons[size_t(i)] = button;
        states->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, i](bool down) {
            m_controller->setStateToggle(i + 1, down);
            // Toggling one state can change allStates in the controller, so the "all" button is
            // read back before reloading.
            rb_chk_All->setChecked(m_controller->allStates);
            reload();
        });
    }
    connect(rb_chk_All, &QToolButton::clicked, this, [this](bool pressed) {
        m_controller->setAllStates(pressed);
        // setChecked does not emit clicked, so this only unticks the box and does not call
        // setProgressOnly from here.
        chk_IngSearch->setChecked(false);
        reload();
    });

    chk_IngSearch = new QCheckBox(QStringLiteral("진행건만조회"), bar);
    connect(chk_IngSearch, &QCheckBox::clicked, this, [this](bool on) {
        m_controller->setProgressOnly(on);
        // The progress-only box copies the filters into the controller without running a search.
        applyFilters();
    });
    states->addWidget(chk_IngSearch);
    m_cash = new QCheckBox(QStringLiteral("현금"), bar);
    m_card = new QCheckBox(QStringLiteral("카드"), bar);
    m_online = new QCheckBox(QStringLiteral("선결제"), bar);
    // All three payment boxes start ticked. applyFilters reads them into the controller, and every
    // click reloads.
    for (QCheckBox *box : {m_cash, m_card, m_online}) {
        box->setChecked(true);
        states->addWidget(box);
        connect(box, &QCheckBox::clicked, this, [this] { reload(); });
    }
    chk_Mute = new QCheckBox(QStringLiteral("음성안내 음소거"), bar);
    chk_Mute->setObjectName(QStringLiteral("chk_Mute"));
    chk_Mute->setChecked(m_sounds.muted());
    // The box writes the sounds' mute flag; showMute reflects changes made elsewhere.
    connect(chk_Mute, &QCheckBox::clicked, this, [this](bool on) { m_sounds.setMuted(on); });
    states->addWidget(chk_Mute);
    states->addStretch(1);

    de_stDate = new QDateEdit(bar);
    de_edDate = new QDateEdit(bar);
    dtSTime = new QComboBox(bar);
    dtSTime->setObjectName(QStringLiteral("dtSTime"));
    dtETime = new QComboBox(bar);
    // Item index equals the hour (0 shows "00", 23 shows "23"), which lets syncDates and
    // applyFilters use startHour and endHour directly as combo indexes.
    for (int hour = 0; hour < 24; ++hour) {
        dtSTime->addItem(QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')));
        dtETime->addItem(QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')));
    }
    for (QDateEdit *edit : {de_stDate, de_edDate}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    connect(de_stDate, &QDateEdit::editingFinished, this, [this] {
        // Only a changed start date goes to the controller. syncDates then writes the controller's
        // dates back into both edits.
        if (de_stDate->date() == m_controller->startDate)
            return;
        m_controller->acceptStartDate(de_stDate->date());
        syncDates();
    });
    search->addWidget(de_stDate);
    search->addWidget(dtSTime);
    search->addWidget(new QLabel(QStringLiteral("~"), bar));
    search->addWidget(de_edDate);
    search->addWidget(dtETime);

    auto *btn_Term = new QToolButton(bar);
    btn_Term->setText(QStringLiteral("기간"));
    btn_Term->setPopupMode(QToolButton::InstantPopup);
    auto *periods = new QMenu(btn_Term);
    connect(periods->addAction(QStringLiteral("오늘")), &QAction::triggered, this, [this] {
        // choosePeriod(false) selects today and choosePeriod(true) yesterday; the edits are
        // refreshed from the controller afterwards.
        m_controller->choosePeriod(false);
        syncDates();
    });
    connect(periods->addAction(QStringLiteral("어제")), &QAction::triggered, this, [this] {
        m_controller->choosePeriod(true);
        syncDates();
    });
    btn_Term->setMenu(periods);
    search->addWidget(btn_Term);

    cb_UpDate = new QComboBox(bar);
    cb_UpDate->addItems({QStringLiteral("수동조회"), QStringLiteral("자동조회")});
    // activated fires only on a user's choice, so the setCurrentIndex in syncDates does not loop
    // back here; index 1 is the automatic mode.
    connect(cb_UpDate, &QComboBox::activated, this, [this](int index) {
        m_controller->setAutomatic(index == 1);
        syncDates();
    });
    search->addWidget(cb_UpDate);

    // Each box writes its trimmed text into the named controller field through a member pointer.
    search->addWidget(textFilter(QStringLiteral("도착지"), &BoardController::destinationFilter));
    search->addWidget(textFilter(QStringLiteral("고객번호"), &BoardController::phoneFilter));
    search->addWidget(textFilter(QStringLiteral("기사조회"), &BoardController::riderFilter));

    auto addButton = [&](const QString &caption, auto slot) {
        auto *button = new QPushButton(caption, bar);
        connect(button, &QPushButton::clicked, this, slot);
        search->addWidget(button);
        return button;
    };
    addButton(QStringLiteral("색상 안내"), [this] { showColourPanel(); });
    auto *searchButton = addButton(QStringLiteral("검색"), [this] { reload(); });
    // The search button is enabled only while the controller's message is empty.
    connect(m_controller, &BoardController::messageChanged, searchButton,
            [searchButton](const QString &text) { searchButton->setEnabled(text.isEmpty()); });
    addButton(QStringLiteral("선택취소"), [this] { m_controller->cancelSelected(); });
    // The quick-entry button only shows an information box.
    addButton(QStringLiteral("퀵접수"), [] { GMessagebox(QStringLiteral("퀵 서비스는 준비중입니다."), QStringLiteral("I")); });
    addButton(QStringLiteral("엑셀저장"), [this] { exportExcel(); });
    addButton(QStringLiteral("오디오테스트"), [this] { m_sounds.playTest(0); });
    search->addStretch(1);
    return bar;
}

// Typing pauses the controller's timer. Enter stores the trimmed text and searches when it is not
// empty. Enter also triggers editingFinished, which stores the text again and then either reloads
// (an empty box clears the filter) or resumes the timer. Example: typing "123" and pressing Enter
// stores "123", reloads, then resumes; clearing the box and tabbing away stores "" and reloads.
QLineEdit *Tfrm_JON::textFilter(const QString &placeholder, QString BoardController::*field)
{
    auto *edit = new QLineEdit(this);
    // The object name is "filter_" plus the caption, so each box can be found by name.
    edit->setObjectName(QStringLiteral("filter_") + placeholder);
    edit->setPlaceholderText(placeholder);
    edit->setClearButtonEnabled(true);
    edit->setMaximumWidth(120);
    connect(edit, &QLineEdit::textEdited, this, [this] { m_controller->pauseTimer(); });
    connect(edit, &QLineEdit::returnPressed, this, [this, edit, field] {
        m_controller->*field = edit->text().trimmed();
        if (!edit->text().trimmed().isEmpty())
            reload();
    });
    // Leaving the box, with or without Enter, never leaves the board frozen.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, field] {
        m_controller->*field = edit->text().trimmed();
        if (edit->text().trimmed().isEmpty())
            reload();
        else
            m_controller->resumeTimer();
    });
    return edit;
}

QWidget *Tfrm_JON::buildStatusBar()
{
    auto *bar = new QWidget(this);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 2, 0, 2);
    // Twelve fixed panes; updatePanes fills them in order from the controller's statusPanes.
    for (int i = 0; i < 12; ++i) {
        QLabel *pane = paneLabel(bar);
        m_panes << pane;
        layout->addWidget(pane);
    }
    m_message = paneLabel(bar);
    // The message pane takes whatever width the twelve panes leave.
    layout->addWidget(m_message, 1);
    return bar;
}

void Tfrm_JON::setSidePanel(QWidget *panel)
{
    panel->setMaximumWidth(480); // the grid keeps most of the width
    // Added after the grid, so the panel sits to the grid's right.
    m_body->addWidget(panel);
}

// Copies controller state into the widgets. setDate and setCurrentIndex emit neither
// editingFinished nor activated, so the handlers in buildFilterBar are not triggered again.
void Tfrm_JON::syncDates()
{
    de_stDate->setDate(m_controller->startDate);
    de_edDate->setDate(m_controller->endDate);
    dtSTime->setCurrentIndex(m_controller->startHour);
    dtETime->setCurrentIndex(m_controller->endHour);
    cb_UpDate->setCurrentIndex(m_controller->automatic() ? 1 : 0);
    for (int i = 0; i < od::StateCount; ++i)
        m_stateButtons[size_t(i)]->setChecked(m_controller->stateToggles[size_t(i)]);
    rb_chk_All->setChecked(m_controller->allStates);
}

void Tfrm_JON::applyFilters()
{
    // Copies the widget values into the controller; syncDates then shows what the controller
    // holds.
    m_controller->cash = m_cash->isChecked();
    m_controller->card = m_card->isChecked();
    m_controller->online = m_online->isChecked();
    m_controller->startDate = de_stDate->date();
    m_controller->endDate = de_edDate->date();
    m_controller->startHour = dtSTime->currentIndex();
    m_controller->endHour = dtETime->currentIndex();
    syncDates();
}

void Tfrm_JON::reload()
{
    // Filters first, so the manual search runs with what is on screen; syncDates afterwards shows
    // the dates and toggles the search left in the controller.
    applyFilters();
    m_controller->proc_ManualSearch();
    syncDates();
}

void Tfrm_JON::updatePanes()
{
    const QStringList panes = m_controller->statusPanes();
    // Only as many panes as both lists have are set. With 15 texts only the first 12 are shown;
    // with 5 texts, panes 6 to 12 keep their old text.
    for (int i = 0; i < m_panes.size() && i < panes.size(); ++i)
        m_panes[i]->setText(panes[i]);
}

void Tfrm_JON::showMute(bool muted)
{
    chk_Mute->setChecked(muted);
}

void Tfrm_JON::selectCurrent(const QModelIndex &current)
{
    // An invalid index, such as the one exportExcel sets, is ignored, so the controller keeps its
    // current selection.
    if (current.isValid())
        m_controller->selectRow(m_sorted->mapToSource(current).row());
}

void Tfrm_JON::restoreSelection()
{
    // A negative row means the selected uid is not among the current rows, and the grid's
    // selection is left unchanged.
    const int row = m_controller->rowOf(m_controller->selectedUid());
    if (row < 0)
        return;
    // The source row is mapped into the proxy's sorted order, and the state column serves as the
    // current cell.
    const QModelIndex current = m_sorted->mapFromSource(m_model->index(row, BoardModel::C_State));
    sg_counsel->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void Tfrm_JON::settleAt(const QModelIndex &index)
{
    // The delegate hands over a proxy index; the controller is given the source row.
    m_controller->settle(m_sorted->mapToSource(index).row());
}

void Tfrm_JON::restoreBands()
{
    m_restoring = true;
    QHeaderView *header = sg_counsel->horizontalHeader();
    // For each saved position, the band with that caption is moved there and sized to the saved
    // width. Unknown captions (-1) are skipped, as is a band already placed further left by an
    // earlier position. Example: saved [B, A, C] over [A, B, C]: B moves from 1 to 0, then A is
    // already at 1 and C at 2, so only their widths change.
    const BandLayout layout = restoreLayout(m_settings);
    for (int position = 0; position < BandCount; ++position) {
        const int logical = bandIndexOf(layout.captions[position]);
        if (logical < 0 || header->visualIndex(logical) < position)
            continue; // already placed by an earlier position
        header->moveSection(header->visualIndex(logical), position);
        header->resizeSection(logical, layout.widths[position]);
    }
    // Visibility always comes from boardBands, never from the saved layout.
    for (int logical = 0; logical < BandCount; ++logical)
        header->setSectionHidden(logical, !boardBands()[logical].visible);
    m_restoring = false;
}

void Tfrm_JON::saveBands()
{
    // Header signals raised by restoreBands itself are ignored here.
    if (m_restoring)
        return;
    QHeaderView *header = sg_counsel->horizontalHeader();
    BandLayout layout;
    // Each visual position records the caption and width of the band shown there, hidden bands
    // included. Captions, not logical indexes, are what restoreBands matches against.
    for (int position = 0; position < BandCount; ++position) {
        const int logical = header->logicalIndex(position);
        layout.captions << QString::fromUtf8(boardBands()[logical].caption);
        layout.widths << header->sectionSize(logical);
    }
    saveLayout(layout, m_settings);
}

void Tfrm_JON::showColourPanel()
{
    // The timer is paused for the whole time the modal colour dialog is open.
    m_controller->pauseTimer();
    ColourPanel panel(*m_model, this);
    panel.exec();
    m_controller->resumeTimer();
}

QString Tfrm_JON::exportTo(const QString &path) const
{
    QHeaderView *header = sg_counsel->horizontalHeader();
    QStringList captions;
    QList<int> columns;
    // Columns follow the on-screen order and skip hidden bands; rows follow the proxy's current
    // sort.
    for (int position = 0; position < BandCount; ++position) {
        const int logical = header->logicalIndex(position);
        if (header->isSectionHidden(logical))
            continue;
        columns << logical;
        captions << QString::fromUtf8(boardBands()[logical].caption);
    }
    QList<QStringList> rows;
    for (int row = 0; row < m_sorted->rowCount(); ++row) {
        const int source = m_sorted->mapToSource(m_sorted->index(row, 0)).row();
        QStringList cells;
        for (int column : columns)
            cells << m_model->cellText(source, column).replace(QLatin1Char('\n'), QLatin1Char(' '));
        rows << cells;
    }
    // The result is exportXlsx's error text, which is empty on success.
    return od::exportXlsx(path, QStringLiteral("접수현황"), captions, rows);
}

void Tfrm_JON::exportExcel()
{
    // The timer stays paused for the file dialog and the export.
    m_controller->pauseTimer();
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("엑셀저장"),
                                                      m_controller->storeName() + QStringLiteral(".xlsx"),
                                                      QStringLiteral("Excel (*.xlsx)"));
    // Clearing the current index does not change the controller's selection, because selectCurrent
    // ignores invalid indexes.
    sg_counsel->setCurrentIndex({});
    // A cancelled dialog returns an empty path and nothing is written.
    if (!path.isEmpty()) {
        const QString error = exportTo(path);
        if (!error.isEmpty())
            GMessagebox(error, QStringLiteral("E"));
    }
    m_controller->resumeTimer();
}

} // namespace qx::store
