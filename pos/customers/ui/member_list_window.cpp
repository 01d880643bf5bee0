/*
 * A modal dialog that shows the store's customers from MemberListController: a search box above a
 * read-only grid showing telephone and address. Pressing a row makes the controller choose that
 * customer, and its memberChosen signal accepts the dialog. pickCustomer then reads the choice
 * back from the controller.
 */
#include "pos/customers/ui/member_list_window.h"

#include "pos/ui/notice_boxes.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace qx::pos {

TfrmMemberList::TfrmMemberList(const TUSER_INFO &session, TmsDB &db, QWidget *parent)
    : QDialog(parent)
    , m_picker(session, db)
{
    setWindowTitle(QStringLiteral("회원정보"));
    resize(782, 465);
    auto *search = new QLineEdit;
    search->setPlaceholderText(QStringLiteral("전화번호 / 성명"));
    m_grid = new QTableView;
    m_grid->setModel(&m_picker.members());
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(40);
    QFont bold = m_grid->font();
    bold.setBold(true);
    m_grid->setFont(bold);
    // Only telephone, address 1 and address 2 stay visible.
    for (int column : {MemberModel::Uid, MemberModel::Name, MemberModel::Zipcode, MemberModel::Lat, MemberModel::Lon,
                       MemberModel::Point})
        m_grid->setColumnHidden(column, true);
    m_grid->setColumnWidth(MemberModel::Tel, 150);
    m_grid->horizontalHeader()->setSectionResizeMode(MemberModel::Addr1, QHeaderView::Stretch);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(search);
    layout->addWidget(m_grid, 1);

    // The list is read again on every keystroke in the search box.
    connect(search, &QLineEdit::textChanged, &m_picker, &MemberListController::setSearch);
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex &index) { m_picker.choose(index.row()); });
    connect(&m_picker, &MemberListController::notice, this, &presentNotice);
    // A chosen row is the only path in this code that accepts the dialog; closing the window or
    // pressing Escape rejects it.
    connect(&m_picker, &MemberListController::memberChosen, this, &QDialog::accept);
}

std::optional<MemberRecord> TfrmMemberList::pickCustomer(const TUSER_INFO &session, TmsDB &db, QWidget *parent)
{
    TfrmMemberList dialog(session, db, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Read after exec returns, while the dialog still exists on this stack frame.
    return dialog.picker().chosen();
}

void TfrmMemberList::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows caused by the program, such as exec(), reload the list and clear the choice;
    // window-system shows, such as restoring a minimized window, leave both as they are.
    if (!event->spontaneous())
        m_picker.FormShow();
}

} // namespace qx::pos
