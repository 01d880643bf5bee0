/*
 * Mirrors the order controller's lines on the customer display. Each linesChanged rebuilds the
 * formatted rows and the total from the controller, then changed tells the view to redraw.
 */
#include "pos/order/customer_display.h"

#include "core/money.h"

namespace qx::pos {

CustomerDisplay::CustomerDisplay(const OrderController &order, QObject *parent)
    : QObject(parent)
    , m_order(order)
{
    connect(&order, &OrderController::linesChanged, this, &CustomerDisplay::loadLines);
    // The rows are filled once at construction, before any change arrives.
    loadLines();
}

void CustomerDisplay::loadLines()
{
    m_lines.clear();
    for (const OrderLine &line : m_order.lines())
        m_lines << DisplayLine{line.name, formatMoney(line.count), formatMoney(line.unitPrice), formatMoney(line.amount)};
    m_total = m_order.footer().amount;
    emit changed();
}

QString CustomerDisplay::totalText() const
{
    return formatMoney(m_total) + QStringLiteral("원");
}

// Returns the first screen that is not the main one, or null when the main screen is the only one.
QScreen *customerScreen(const QList<QScreen *> &screens, const QScreen *mainScreen)
{
    for (QScreen *screen : screens)
        if (screen != mainScreen)
            return screen;
    return nullptr;
}

} // namespace qx::pos
