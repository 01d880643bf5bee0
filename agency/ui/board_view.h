#pragma once
#include <QTableView>

namespace qx {
class IniFile;
}

class QSortFilterProxyModel;

namespace qx::agency {

class AgencyBoard;
class BoardModel;

// The grid `sg_counsel` over the board model: the 41 columns with their
// widths and visibility, rows of height 40, sorted by "uid" descending until
// a click on a header sorts by that column, the selection kept by UID across
// reloads and sorts, the focused row dropped when the user leaves the grid,
// and the layout written back when the user moves or resizes a column.
class BoardView : public QTableView {
    Q_OBJECT
public:
    static constexpr int RowHeight = 40;
    static constexpr int HeaderHeight = 24;

    BoardView(AgencyBoard &board, BoardModel &model, IniFile &settings, QWidget *parent = nullptr);

    // Selects the row of an order, as a click would.
    bool selectUid(const QString &uid);
    // proc_Change_Title: field names and widths by position.
    void proc_Change_Title();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    int stateColumnWidth() const;
    void restoreSelection();
    void rowChosen(const QModelIndex &current);

    AgencyBoard &m_board;
    IniFile &m_settings; // the column layout
    BoardModel &m_model;
    QSortFilterProxyModel *m_sorted = nullptr;
    bool m_restoring = false;
};

} // namespace qx::agency
