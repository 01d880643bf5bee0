#pragma once
#include "agency_board.h"

#include <QAbstractTableModel>

namespace qx::agency {

// The board's rows as a table of the 41 columns. A reload that keeps the
// same orders in the same order only reports changed values, so the view
// keeps its selection and scroll position; other reloads reset the model
// and the view selects the remembered UID again.
class BoardModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int SortRole = Qt::UserRole + 1;
    static constexpr int UidRole = Qt::UserRole + 2;

    explicit BoardModel(AgencyBoard &board, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The row of an order, -1 when it is not on the board.
    int rowOf(const QString &uid) const;

private:
    void reload();
    void valuesChanged();
    void elapsedChanged();
    void columnsChanged(int first, int last);

    AgencyBoard &m_board;
    QStringList m_uids; // the orders the view was last told about
};

} // namespace qx::agency
