#pragma once
#include "board_controller.h"

#include <QAbstractTableModel>
#include <QHash>

namespace qx::store {

// The board's rows as a table of the 26 bands in their default order; the
// view moves and hides sections. Sorting uses SortRole (numbers as numbers).
class BoardModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int SortRole = Qt::UserRole + 1;
    enum Column {
        C_No, C_UID, C_State, C_Elapsed, C_ElapsedMinutes, C_Distance, C_Requested, C_Fee, C_Destination,
        C_CustomerPhone, C_Product, C_Rider, C_Arrival, C_RiderPhone, C_Price, C_RiderState, C_Method, C_Actual,
        C_Settlement, C_Working, C_Pickup, C_Finish, C_Memo, C_Voice, C_Cancel, C_Position
    };

    // Row colours come from section "Status" of `settingsFile`.
    BoardModel(BoardController *controller, QString settingsFile, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void reloadColours();
    const QString &settingsFile() const { return m_settingsFile; }
    QColor colourOf(const QString &colourKey) const;
    // The text of every cell as shown, for the export.
    QString cellText(int row, int column) const;

private:
    QVariant sortValue(const BoardRow &row, int column) const;

    BoardController *m_controller;
    QString m_settingsFile;
    QHash<QString, QColor> m_colours;
};

} // namespace qx::store
