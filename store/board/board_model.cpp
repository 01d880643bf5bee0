/*
 * Shows the controller's rows as a Qt table model without copying them: each call reads
 * m_controller->rows() again, so counts and cells follow the controller's current list. The
 * controller's reset signals drive the model's reset pair, and row changes and the minute tick
 * become dataChanged ranges. Colours from the "Status" section of the settings file are cached in
 * m_colours until reloadColours runs again. In data(), a settlement, rider or arrival cell style
 * takes precedence over the row background chosen by state and elapsed minutes.
 */
#include "board_model.h"
#include "board_layout.h"
#include "core/settings.h"
#include "core/money.h"
#include "orderdesk/order_record.h"

namespace qx::store {

namespace od = qx::orderdesk;

namespace {

// Icon colours of the states, drawn beside the state name.
QColor stateIconColour(int state)
{
    switch (state) {
    case od::StateAccepted: return QColor(0x33, 0x66, 0xcc);
    case od::StateAssigned:
    case od::StateDispatched: return QColor(0x22, 0x99, 0x33);
    case od::StatePickedUp: return QColor(0xdd, 0x99, 0x00);
    case od::StateFinished: return QColor(0x33, 0x33, 0x33);
    case od::StateCancelled: return QColor(0xcc, 0x00, 0x00);
    default: return QColor(0x99, 0x99, 0x99);
    }
}

// Columns that data() aligns right; C_Elapsed holds the text label and stays left-aligned.
bool isNumericColumn(int column)
{
    switch (column) {
    case BoardModel::C_No: case BoardModel::C_UID: case BoardModel::C_ElapsedMinutes: case BoardModel::C_Distance:
    case BoardModel::C_Fee: case BoardModel::C_Price: case BoardModel::C_State:
        return true;
    default:
        return false;
    }
}

} // namespace

BoardModel::BoardModel(BoardController *controller, QString settingsFile, QObject *parent)
    : QAbstractTableModel(parent)
    , m_controller(controller)
    , m_settingsFile(std::move(settingsFile))
{
    reloadColours();
    // The begin/end pair brackets the controller swapping its list. rowCount reads that list
    // directly, so the model keeps no copy that could go stale.
    connect(controller, &BoardController::rowsAboutToBeReset, this, &BoardModel::beginResetModel);
    connect(controller, &BoardController::rowsReset, this, &BoardModel::endResetModel);
    // Elapsed minutes and, for accepted orders, the row colour follow the minute.
    connect(controller, &BoardController::elapsedAdvanced, this, [this] {
        // Without the guard an empty board would build a range ending at row -1.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, BandCount - 1));
    });
    connect(controller, &BoardController::rowChanged, this, [this](int row) {
        emit dataChanged(index(row, 0), index(row, BandCount - 1));
    });
}

int BoardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_controller->rows().size());
}

int BoardModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : BandCount;
}

void BoardModel::reloadColours()
{
    // Rebuilds the whole cache from the desk's store colour keys, each falling back to the desk
    // default when the ini has no entry. Every row is then repainted because all backgrounds
    // depend on the cache.
    m_colours.clear();
    for (const od::ColourKey &key : od::storeColourKeys()) {
        const QString name = QString::fromLatin1(key.key);
        m_colours.insert(name, GetIniColor(m_settingsFile, QStringLiteral("Status"), name, od::defaultColourOf(name)));
    }
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, BandCount - 1));
}

QColor BoardModel::colourOf(const QString &colourKey) const
{
    // An unknown key paints white, the same as rowBackground's no-key result.
    return m_colours.value(colourKey, QColor(Qt::white));
}

QString BoardModel::cellText(int rowIndex, int column) const
{
    const BoardRow &row = m_controller->rows().at(rowIndex);
    const QStringList &r = row.record;
    switch (column) {
    // Numbered by position in the current list, so numbering restarts at 1 after each reload and
    // counts outbox rows too.
    case C_No: return QString::number(rowIndex + 1);
    case C_UID: return row.uid;
    case C_State: return row.stateName;
    case C_Elapsed: return row.elapsedLabel;
    case C_ElapsedMinutes: return QString::number(row.elapsed);
    // buildRow already rounded to hundredths, e.g. 3.456 became 3.46 and shows as "3.46".
    case C_Distance: return QString::number(row.distance, 'f', 2);
    case C_Requested: return row.requested;
    case C_Fee: return formatMoney(row.deliveryFee);
    case C_Destination: return row.destination;
    case C_CustomerPhone: return row.customerPhone;
    case C_Product: return r.value(F_PRODUCT);
    case C_Rider: return row.rider;
    case C_Arrival: return r.value(F_WAIT_TIME);
    case C_RiderPhone: return row.riderPhone;
    case C_Price: return formatMoney(row.productFee);
    case C_RiderState: return r.value(F_SPEED);
    case C_Method: return row.method;
    case C_Actual: return row.actual;
    case C_Settlement: return row.settlement;
    case C_Working: return r.value(F_WORKING_TIME);
    case C_Pickup: return r.value(F_PICKUP_TIME);
    case C_Finish: return r.value(F_FINISH_TIME);
    case C_Memo: return r.value(F_MEMO);
    case C_Voice: return r.value(F_M4A);
    case C_Cancel: return r.value(F_CANCEL_CTYPE);
    case C_Position: return r.value(F_POSITION);
    default: return {};
    }
}

QVariant BoardModel::sortValue(const BoardRow &row, int column) const
{
    switch (column) {
    // UID sorts as a number, so "1000" comes after "999". An empty UID, as on outbox rows, sorts
    // as 0.
    case C_UID: return row.uid.toLongLong();
    case C_State: return row.state;
    case C_Elapsed:
    case C_ElapsedMinutes: return row.elapsed;
    case C_Distance: return row.distance;
    case C_Fee: return row.deliveryFee;
    case C_Price: return row.productFee;
    // An invalid value makes data() sort by the displayed text instead.
    default: return {};
    }
}

QVariant BoardModel::data(const QModelIndex &index, int role) const
{
    // Rejects an index kept from before the row list shrank.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const BoardRow &row = m_controller->rows().at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), column);
    case SortRole: {
        const QVariant value = sortValue(row, column);
        return value.isValid() ? value : QVariant(cellText(index.row(), column));
    }
    case Qt::DecorationRole:
        // Rows without a state name get no icon.
        return column == C_State && !row.stateName.isEmpty() ? QVariant(stateIconColour(row.state)) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant(int((isNumericColumn(column) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        std::optional<CellStyle> style;
        // Only these three columns can carry their own style. Every other cell, and these three
        // when no style applies, take the row background.
        if (column == C_Settlement)
            style = settlementCellStyle(row);
        else if (column == C_Rider)
            style = riderCellStyle(row);
        else if (column == C_Arrival)
            style = arrivalCellStyle(row);
        if (role == Qt::ForegroundRole)
            return style ? style->text : QColor(Qt::black);
        // Outbox rows come back light grey from rowBackground whatever their state.
        return style ? style->background : rowBackground(row, [this](const QString &key) { return colourOf(key); });
    }
    default:
        return {};
    }
}

QVariant BoardModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles go to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= BandCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(boardBands().at(section).caption);
}

} // namespace qx::store
