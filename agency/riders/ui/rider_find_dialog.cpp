/*
 * A modal search over RiderFind. Each search passes the keyword to the finder, keeps the returned
 * rows in m_rows and redraws the table from them. Clicking a row hands that row to the finder's
 * choose, whose choice id() and name() later report. The finder's notices are shown through
 * presentNotice.
 */
#include "rider_find_dialog.h"
#include "core/ui/notice_boxes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qx::agency {

TfrmRiderFind::TfrmRiderFind(RiderFind &finder, QWidget *parent)
    : QDialog(parent)
    , m_finder(finder)
{
    // Connected before the first search, so a refused read during construction is already shown.
    connect(&m_finder, &RiderFind::notice, this, &presentNotice);
    setWindowTitle(QStringLiteral("기사검색"));
    resize(640, 420);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    edKeyword = new QLineEdit(this);
    edKeyword->setPlaceholderText(QStringLiteral("아이디/성명/연락처"));
    btnSearch = new QPushButton(QStringLiteral("검색"), this);
    bar->addWidget(edKeyword, 1);
    bar->addWidget(btnSearch);
    layout->addLayout(bar);
    ngRiderList = new QTableWidget(0, 5, this);
    ngRiderList->setHorizontalHeaderLabels({QStringLiteral("uid"), QStringLiteral("소속"), QStringLiteral("아이디"),
                                            QStringLiteral("성명"), QStringLiteral("연락처")});
    // The uid column is kept but hidden; a click is resolved through m_rows, not through the
    // cells.
    ngRiderList->setColumnHidden(0, true);
    ngRiderList->setColumnWidth(4, 370);
    ngRiderList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ngRiderList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ngRiderList->verticalHeader()->hide();
    layout->addWidget(ngRiderList, 1);
    btnOk = new QPushButton(QStringLiteral("확인"), this);
    layout->addWidget(btnOk, 0, Qt::AlignRight);

    connect(btnSearch, &QPushButton::clicked, this, &TfrmRiderFind::search);
    connect(edKeyword, &QLineEdit::returnPressed, this, &TfrmRiderFind::search);
    // Accepts whether or not a row was clicked; the caller then reads the finder's current choice.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ngRiderList, &QTableWidget::cellClicked, this, [this](int row, int) {
        // Table rows match m_rows one to one because the table is not sortable.
        if (row >= 0 && row < m_rows.size())
            m_finder.choose(m_rows[row]);
    });
    // Fills the list before the dialog shows, with the keyword still empty.
    search();
    // Named so that tests find them.
    edKeyword->setObjectName(QStringLiteral("edKeyword"));
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    ngRiderList->setObjectName(QStringLiteral("ngRiderList"));
}

void TfrmRiderFind::search()
{
    // Disabled while the finder is asked and enabled again at the end, since the call returns only
    // when the rows are in.
    btnSearch->setEnabled(false);
    // Emptying the table first drops the old items before the new row count is set.
    ngRiderList->setRowCount(0);
    m_rows = m_finder.search(edKeyword->text());
    ngRiderList->setRowCount(int(m_rows.size()));
    for (int row = 0; row < m_rows.size(); ++row) {
        const FoundRider &r = m_rows[row];
        const QStringList values{r.uid, r.company, r.id, r.name, r.tel};
        for (int column = 0; column < values.size(); ++column)
            ngRiderList->setItem(row, column, new QTableWidgetItem(values[column]));
    }
    btnSearch->setEnabled(true);
}

} // namespace qx::agency
