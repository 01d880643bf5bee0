/*
 * Runs the rider complaint dialog as a front end to a shared RiderComplaints object, which does
 * the reading and writing itself. Each button first copies the current box values into that
 * object, then calls its search, enter or remove. Results come back through complaintsChanged,
 * which refills the grid, and notices go through presentNotice. The rider search opens a modal
 * TfrmRiderFind over the same RiderFind and copies the chosen ID and name into the boxes. The grid
 * keeps each complaint's uid in a hidden column so that deletion can name the selected row.
 */
#include "complaint_window.h"
#include "agency/riders/ui/rider_find_dialog.h"
#include "core/ui/notice_boxes.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qx::agency {

namespace {
// Column order matches both the header labels and the values list in fillGrid; Columns ends the
// enum at 8 and sizes the table.
enum Column { ColId, ColName, ColCompany, ColWritten, ColMemo, ColUid, ColWriter, ColWriterCompany, Columns };
}

TfrmRiderComplaint::TfrmRiderComplaint(RiderComplaints &complaints, RiderFind &finder, QWidget *parent)
    : QDialog(parent)
    , m_complaints(complaints)
    , m_finder(finder)
{
    setWindowTitle(QStringLiteral("기사 민원 관리"));
    // With WA_DeleteOnClose, Qt deletes the dialog when it closes, so it has to be created with
    // new and its pointer dropped after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 560);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    // The dates start from the ones the complaints object already holds, so the dialog opens on
    // the last period searched.
    dtSDate = new QDateEdit(complaints.startDate, this);
    dtEDate = new QDateEdit(complaints.endDate, this);
    for (QDateEdit *edit : {dtSDate, dtEDate}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    edRiderId = new QLineEdit(this);
    edRiderName = new QLineEdit(this);
    edMemo = new QLineEdit(this);
    auto *find = new QPushButton(QStringLiteral("기사검색"), this);
    auto *searchButton = new QPushButton(QStringLiteral("조회"), this);
    auto *enter = new QPushButton(QStringLiteral("민원입력"), this);
    auto *remove = new QPushButton(QStringLiteral("민원삭제"), this);
    grid->addWidget(new QLabel(QStringLiteral("기간"), this), 0, 0);
    grid->addWidget(dtSDate, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("~"), this), 0, 2);
    grid->addWidget(dtEDate, 0, 3);
    grid->addWidget(searchButton, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("아이디"), this), 1, 0);
    grid->addWidget(edRiderId, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("기사명"), this), 1, 2);
    grid->addWidget(edRiderName, 1, 3);
    grid->addWidget(find, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("메모"), this), 2, 0);
    // The memo box spans columns 1 to 3, lining up with the two boxes above it.
    grid->addWidget(edMemo, 2, 1, 1, 3);
    grid->addWidget(enter, 2, 4);
    grid->addWidget(remove, 2, 5);
    layout->addLayout(grid);

    ngComplaintList = new QTableWidget(0, Columns, this);
    ngComplaintList->setHorizontalHeaderLabels({QStringLiteral("아이디"), QStringLiteral("기사명"), QStringLiteral("소속"),
                                                QStringLiteral("입력일"), QStringLiteral("메모"), QStringLiteral("uid"),
                                                QStringLiteral("등록자"), QStringLiteral("등록자소속")});
    // The uid column stays hidden but is still read by deleteComplaint; fillGrid fills the two
    // writer columns with empty strings.
    for (int hidden : {int(ColUid), int(ColWriter), int(ColWriterCompany)})
        ngComplaintList->setColumnHidden(hidden, true);
    ngComplaintList->setColumnWidth(ColWritten, 140);
    ngComplaintList->setColumnWidth(ColMemo, 413);
    ngComplaintList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ngComplaintList->setSelectionMode(QAbstractItemView::SingleSelection);
    ngComplaintList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ngComplaintList->verticalHeader()->hide();
    layout->addWidget(ngComplaintList, 1);

    connect(searchButton, &QPushButton::clicked, this, &TfrmRiderComplaint::search);
    connect(find, &QPushButton::clicked, this, &TfrmRiderComplaint::findRider);
    connect(enter, &QPushButton::clicked, this, &TfrmRiderComplaint::enterComplaint);
    connect(remove, &QPushButton::clicked, this, &TfrmRiderComplaint::deleteComplaint);
    // These connections are made before search() runs at the end of the constructor, so any result
    // or notice emitted by that first search already reaches the grid or a message box.
    connect(&m_complaints, &RiderComplaints::complaintsChanged, this, &TfrmRiderComplaint::fillGrid);
    connect(&m_complaints, &RiderComplaints::notice, this, &presentNotice);
    search();
    // Named so that tests find them.
    dtSDate->setObjectName(QStringLiteral("dtSDate"));
    dtEDate->setObjectName(QStringLiteral("dtEDate"));
    edRiderId->setObjectName(QStringLiteral("edRiderId"));
    edRiderName->setObjectName(QStringLiteral("edRiderName"));
    edMemo->setObjectName(QStringLiteral("edMemo"));
    ngComplaintList->setObjectName(QStringLiteral("ngComplaintList"));
}

void TfrmRiderComplaint::search()
{
    // All four fields are copied before every search, so the query uses what the boxes show now.
    // Trimming stops stray spaces from narrowing the match.
    m_complaints.startDate = dtSDate->date();
    m_complaints.endDate = dtEDate->date();
    m_complaints.riderId = edRiderId->text().trimmed();
    m_complaints.riderName = edRiderName->text().trimmed();
    m_complaints.search();
}

void TfrmRiderComplaint::findRider()
{
    // The dialog is modal and lives on the stack; if it is cancelled, the ID and name boxes keep
    // their old text.
    TfrmRiderFind dialog(m_finder, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    edRiderId->setText(dialog.id());
    edRiderName->setText(dialog.name());
}

void TfrmRiderComplaint::enterComplaint()
{
    // Only the rider fields are copied here, and the memo goes through untrimmed; the dates play
    // no part in entry.
    m_complaints.riderId = edRiderId->text().trimmed();
    m_complaints.riderName = edRiderName->text().trimmed();
    m_complaints.enter(edMemo->text());
}

void TfrmRiderComplaint::deleteComplaint()
{
    const int row = ngComplaintList->currentRow();
    // currentRow can still point at a row after clearSelection, so the row must also be selected.
    // With no selected row, an empty uid goes to remove instead of the method returning here.
    const bool selected = row >= 0 && ngComplaintList->selectionModel()->isRowSelected(row, {});
    m_complaints.remove(selected ? ngComplaintList->item(row, ColUid)->text() : QString());
}

void TfrmRiderComplaint::fillGrid()
{
    const QList<Complaint> &rows = m_complaints.complaints();
    // The selection is cleared before the rows are replaced, so no highlight is left on a row that
    // now holds a different complaint.
    ngComplaintList->clearSelection();
    ngComplaintList->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        const Complaint &c = rows[row];
        // The two empty strings keep the list at Columns entries, so values[column] stays in range
        // for the hidden writer columns.
        const QStringList values{c.riderId, c.riderName, c.company, c.written, c.message, c.uid, {}, {}};
        for (int column = 0; column < Columns; ++column)
            ngComplaintList->setItem(row, column, new QTableWidgetItem(values[column]));
    }
}

} // namespace qx::agency
