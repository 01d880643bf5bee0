/*
 * Shows the agency's stores, given once at construction, in a grid filtered by a keyword through
 * StoreEntry::filter. m_shown holds the filtered stores in grid order, so a grid row number
 * indexes straight into it. The right-click item "주문접수대행" passes the focused row's store to
 * StoreEntry::enterOnBehalf and turns the failed outcomes into message boxes. Notices from the
 * entry object go through presentNotice.
 */
#include "store_entry_window.h"
#include "core/ui/notice_boxes.h"
#include "core/message_box.h"
#include "core/text.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qx::agency {

namespace {
// ColPassword comes last so the width loop can stop before it; the column is hidden but filled.
enum Column { ColName, ColId, ColTel, ColMobile, ColPassword, Columns };
}

TfrmSubAgent::TfrmSubAgent(StoreEntry &entry, QList<AgencyStore> stores, QWidget *parent)
    : QDialog(parent)
    , m_entry(entry)
    , m_stores(std::move(stores))
{
    connect(&m_entry, &StoreEntry::notice, this, &presentNotice);
    setWindowTitle(QStringLiteral("상점 오더접수"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(520, 520);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    edKeyword = new QLineEdit(this);
    edKeyword->setPlaceholderText(QStringLiteral("상호/전화번호"));
    auto *searchButton = new QPushButton(QStringLiteral("검색"), this);
    bar->addWidget(edKeyword, 1);
    bar->addWidget(searchButton);
    layout->addLayout(bar);
    cxGrdAddr = new QTableWidget(0, Columns, this);
    cxGrdAddr->setHorizontalHeaderLabels({QStringLiteral("상호"), QStringLiteral("아이디"), QStringLiteral("대표번호"),
                                          QStringLiteral("휴대전화"), QStringLiteral("패스워드")});
    cxGrdAddr->setColumnHidden(ColPassword, true);
    // There is one width per visible column, indexed by column number from ColName (0) to
    // ColMobile (3).
    const int widths[] = {159, 74, 127, 116};
    for (int column = ColName; column < ColPassword; ++column)
        cxGrdAddr->setColumnWidth(column, widths[column]);
    cxGrdAddr->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrdAddr->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrdAddr->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // CustomContextMenu makes a right click emit customContextMenuRequested with a viewport
    // position, which the lambda maps to screen coordinates for the popup.
    cxGrdAddr->setContextMenuPolicy(Qt::CustomContextMenu);
    cxGrdAddr->verticalHeader()->hide();
    layout->addWidget(cxGrdAddr, 1);
    pmStore = new QMenu(this);
    pmStore->addAction(QStringLiteral("주문접수대행"), this, &TfrmSubAgent::enterOnBehalf);

    connect(searchButton, &QPushButton::clicked, this, &TfrmSubAgent::search);
    connect(edKeyword, &QLineEdit::returnPressed, this, &TfrmSubAgent::search);
    connect(cxGrdAddr, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pmStore->popup(cxGrdAddr->viewport()->mapToGlobal(at)); });
    search();
    // Named so that tests find them.
    edKeyword->setObjectName(QStringLiteral("edKeyword"));
    cxGrdAddr->setObjectName(QStringLiteral("cxGrdAddr"));
    pmStore->setObjectName(QStringLiteral("pmStore"));
}

void TfrmSubAgent::search()
{
    // The filter always starts from the full m_stores, so clearing the keyword brings every store
    // back. Replacing m_shown keeps it aligned with the grid rows.
    m_shown = StoreEntry::filter(m_stores, edKeyword->text());
    cxGrdAddr->setRowCount(int(m_shown.size()));
    for (int row = 0; row < m_shown.size(); ++row) {
        const AgencyStore &s = m_shown[row];
        // Both phone numbers are formatted through strtocall; the password goes only into the
        // hidden column.
        const QStringList values{s.name, s.comId, strtocall(s.tel), strtocall(s.hTel), s.password};
        for (int column = 0; column < Columns; ++column)
            cxGrdAddr->setItem(row, column, new QTableWidgetItem(values[column]));
    }
}

void TfrmSubAgent::enterOnBehalf()
{
    const int row = cxGrdAddr->currentRow();
    // currentRow is -1 when no row is focused, and the upper bound keeps the index inside m_shown.
    if (row < 0 || row >= m_shown.size())
        return;
    switch (m_entry.enterOnBehalf(m_shown[row])) {
    case StoreEntry::Outcome::NoLaunchToken:
        fail(QStringLiteral("상점 접속 정보를 받지 못했습니다.\n잠시 후 다시 시도하십시오."));
        break;
    case StoreEntry::Outcome::CannotStart:
        // The path of the program that failed to start is shown with the platform's separators.
        fail(QStringLiteral("상점 프로그램을 실행할 수 없습니다.\n") + QDir::toNativeSeparators(m_entry.storeProgram()));
        break;
    // A started program and no chosen store both show nothing here.
    case StoreEntry::Outcome::Started:
    case StoreEntry::Outcome::NoStore:
        break;
    }
}

} // namespace qx::agency
