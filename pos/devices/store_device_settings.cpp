/*
 * Turns one store_set row into StoreDeviceSettings. Each of the three serial devices is read from
 * its own use, port and rate columns, and the remaining integer columns become the printing and
 * display flags.
 */
#include "store_device_settings.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace qx::pos {

namespace {

DevicePort devicePort(const QSqlRecord &row, const char *useColumn, const char *portColumn, const char *rateColumn)
{
    // A use value below 1 leaves the device unused with empty port and rate texts. That includes a
    // missing or non-numeric column, which toInt reads as 0.
    if (row.value(QLatin1String(useColumn)).toInt() < 1)
        return {};
    return {true, row.value(QLatin1String(portColumn)).toString(), row.value(QLatin1String(rateColumn)).toString()};
}

} // namespace

StoreDeviceSettings storeDeviceSettings(const QSqlRecord &row)
{
    StoreDeviceSettings s;
    s.terminal = devicePort(row, "use_check", "comport1", "comport1_rate");
    s.callerId = devicePort(row, "use_call_star", "comport2", "comport2_rate");
    s.kitchen = devicePort(row, "use_kitchen_print", "comport3", "comport3_rate");
    s.callPrint = row.value(QStringLiteral("call_print")).toInt() >= 1;
    s.autoSms = row.value(QStringLiteral("auto_sms")).toInt() >= 1;
    s.dualMonitor = row.value(QStringLiteral("dual_monitor")).toInt() > 0;
    return s;
}

std::optional<StoreDeviceSettings> loadStoreDeviceSettings(const QSqlDatabase &db, const QString &storeId)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select * from store_set where uid > 0 and shop_id = :shop_id"));
    query.bindValue(QStringLiteral(":shop_id"), storeId);
    // Only the first matching row is read; a failed exec and an empty result both give nullopt.
    if (!query.exec() || !query.next())
        return std::nullopt;
    return storeDeviceSettings(query.record());
}

} // namespace qx::pos
