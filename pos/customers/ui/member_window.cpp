/*
 * The customer management window: edit fields and buttons above a grid of the store's customers,
 * all driven by MemberController. The controller owns the form. Every action that reads the fields
 * first copies the typed text into the controller with takeForm, and every formChanged signal
 * writes the form back into the fields with showForm. A request for the order board closes the
 * window. The address search window is created on first use and hands its pick to the controller.
 */
#include "pos/customers/ui/member_window.h"

#include "pos/ui/notice_boxes.h"

#include "orderdesk/ui/daum_zipcode.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace qx::pos {

TfrmMember::TfrmMember(const TUSER_INFO &session, TmsDB &db, orderdesk::HttpGetter &geocoding,
                       const DeploymentSettings &settings, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_controller(session, db, geocoding, settings)
    , m_settings(settings)
{
    setWindowTitle(QStringLiteral("고객관리"));
    resize(1034, 583);

    ngMember = new QTableView;
    ngMember->setModel(&m_controller.members());
    ngMember->setSelectionBehavior(QAbstractItemView::SelectRows);
    ngMember->setSelectionMode(QAbstractItemView::SingleSelection);
    ngMember->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ngMember->verticalHeader()->hide();
    ngMember->setColumnHidden(MemberModel::Uid, true);
    ngMember->setColumnHidden(MemberModel::Zipcode, true);
    ngMember->horizontalHeader()->setSectionResizeMode(MemberModel::Addr1, QHeaderView::Stretch);
    // Selecting a row puts that customer into the form; the resulting formChanged signal then
    // redraws the fields.
    connect(ngMember, &QTableView::clicked, this, [this](const QModelIndex &index) { m_controller.selectRow(index.row()); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildFields());
    layout->addWidget(ngMember, 1);

    connect(&m_controller, &MemberController::notice, this, &presentNotice);
    connect(&m_controller, &MemberController::formChanged, this, &TfrmMember::showForm);
    connect(&m_controller, &MemberController::boardRequested, this, &QWidget::close);
    // Fills the fields once from the controller's starting form, before the window is first shown.
    showForm();
}

QWidget *TfrmMember::buildFields()
{
    auto *panel = new QWidget;
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto field = [](Qt::InputMethodHints hints = Qt::ImhNone) {
        auto *edit = new QLineEdit;
        edit->setInputMethodHints(hints);
        return edit;
    };
    edTel = field(Qt::ImhDialableCharactersOnly);
    edName = field();
    edAddr1 = field();
    edAddr1->setStyleSheet(QStringLiteral("background-color: #B7EAB9;"));
    edAddr2 = field();
    edZip = field();
    // Hidden, but it still carries the zipcode into and out of the form, so a save keeps the
    // stored zipcode.
    edZip->hide();
    edLAT = field();
    edLON = field();
    edPoint = field(Qt::ImhDigitsOnly);
    // The validator keeps the text within int range, although points are 64-bit; the digits are
    // read back with toLongLong.
    edPoint->setValidator(new QIntValidator(edPoint));
    edSearch = field();
    edSearch->setPlaceholderText(QStringLiteral("전화번호 / 성명"));

    grid->addWidget(new QLabel(QStringLiteral("전화번호")), 0, 0);
    grid->addWidget(edTel, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("성명")), 0, 2);
    grid->addWidget(edName, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("포인트")), 0, 4);
    grid->addWidget(edPoint, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("주소")), 1, 0);
    grid->addWidget(edAddr1, 1, 1, 1, 3);
    grid->addWidget(edAddr2, 1, 4, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("GPS")), 2, 0);
    grid->addWidget(edLAT, 2, 1);
    grid->addWidget(edLON, 2, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("검색")), 2, 4);
    grid->addWidget(edSearch, 2, 5);

    auto *buttons = new QHBoxLayout;
    const auto button = [&](const QString &caption, auto handler) {
        auto *b = new QPushButton(caption);
        b->setMinimumHeight(44);
        connect(b, &QPushButton::clicked, this, handler);
        buttons->addWidget(b);
        return b;
    };
    button(QStringLiteral("주소찾기"), [this] { openAddressSearch(); });
    button(QStringLiteral("저장"), [this] {
        // The typed text must reach the controller before saving, or the save would use the fields
        // from the last redraw.
        takeForm();
        m_controller.save();
    });
    // Clears the fields without reading them, so anything typed there is discarded.
    button(QStringLiteral("신규등록"), [this] { m_controller.clearForm(); });
    button(QStringLiteral("GPS 가져오기"), [this] {
        takeForm();
        m_controller.locate();
    });
    button(QStringLiteral("배달 페이지로\n이동"), [this] {
        takeForm();
        m_controller.goToDelivery();
    });
    button(QStringLiteral("새로고침"), [this] { m_controller.loadMembers(); });
    // Deletes by the form's uid, which typing never changes, so the fields need not be read first.
    button(QStringLiteral("선택 삭제"), [this] { m_controller.deleteSelected(); });
    // This search runs only when Return is pressed, unlike the picker dialog, which searches on
    // every keystroke.
    connect(edSearch, &QLineEdit::returnPressed, this, [this] { m_controller.setSearch(edSearch->text()); });
    grid->addLayout(buttons, 3, 0, 1, 6);
    return panel;
}

void TfrmMember::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each program-caused show clears the form and reloads the list.
    if (!event->spontaneous())
        m_controller.FormShow();
}

void TfrmMember::showForm()
{
    const MemberRecord &form = m_controller.form();
    edTel->setText(form.tel);
    edName->setText(form.name);
    edAddr1->setText(form.addr1);
    edAddr2->setText(form.addr2);
    edZip->setText(form.zipcode);
    edLAT->setText(form.lat);
    edLON->setText(form.lon);
    // Shows the points being carried in the form, including the points kept after clearForm.
    edPoint->setText(QString::number(form.point));
    if (m_controller.selectedRow() >= 0)
        ngMember->selectRow(m_controller.selectedRow());
    else
        ngMember->clearSelection();
}

void TfrmMember::takeForm()
{
    // The uid given here is ignored by setForm; the customer being edited stays as it was. An
    // empty or non-numeric points field reads as 0.
    m_controller.setForm(MemberRecord{-1, edTel->text(), edName->text(), edAddr1->text(), edAddr2->text(), edZip->text(),
                                      edLAT->text(), edLON->text(), edPoint->text().toLongLong()});
}

void TfrmMember::openAddressSearch()
{
    // Reads the typed fields first: the pick triggers a redraw of every field from the form, which
    // would otherwise wipe text typed since the last redraw.
    takeForm();
    // The finder is built once and then reused; later calls only show it and bring it to the
    // front.
    if (!m_addressFinder) {
        m_addressFinder = new orderdesk::TfrmDaumZipcode(m_settings, this);
        connect(m_addressFinder, &orderdesk::TfrmDaumZipcode::addressPicked, &m_controller, &MemberController::addressPicked);
    }
    m_addressFinder->show();
    m_addressFinder->raise();
}

} // namespace qx::pos
