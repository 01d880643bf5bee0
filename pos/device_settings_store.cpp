/*
 * Reads and writes the single store_set row of the session's store, keyed by shop_id. load selects
 * every column and converts the first matching row, or gives default settings when there is none.
 * save first checks whether the row exists, then runs an insert or an update, and both statements
 * bind the same map of named values. A failed select is returned as it is, and nothing is written
 * after it.
 */
#include "pos/device_settings_store.h"

#include "pos/pos_database.h"

#include <QSqlRecord>

namespace qx::pos {

namespace {

// Serves as both the bind name in every statement and the key of the values map.
const QString ShopId = QStringLiteral("shop_id");

// Puts one device's three columns into the map. An unused device stores 0 with an empty port and
// rate, so a port saved earlier is cleared rather than kept.
void insertPort(QVariantMap &values, const DevicePort &port, const char *useColumn, const char *portColumn,
                const char *rateColumn)
{
    values.insert(QLatin1String(useColumn), port.used ? 1 : 0);
    values.insert(QLatin1String(portColumn), port.used ? port.port : QString());
    values.insert(QLatin1String(rateColumn), port.used ? port.rate : QString());
}

} // namespace

DeviceSettingsStore::DeviceSettingsStore(TmsDB &db, const QString &storeId)
    : m_db(db)
    , m_storeId(storeId)
{
}

PosResult<StoreDeviceSettings> DeviceSettingsStore::load()
{
    // Only rows with a positive uid count as the store's settings.
    const PosResult<PosRows> rows = m_db.select(QStringLiteral("select * from store_set where uid > 0"
                                                               " and shop_id =:shop_id"),
                                                {{ShopId, m_storeId}});
    // The select's failure becomes this method's result, and no settings are built.
    if (!rows)
        return rows;
    // When several rows match, only the first is read.
    return rows->isEmpty() ? StoreDeviceSettings{} : storeDeviceSettings(rows->first());
}

PosWrite DeviceSettingsStore::save(const StoreDeviceSettings &settings)
{
    // Only whether a row exists matters here; the uid value is not used.
    const PosResult<PosRows> rows = m_db.select(QStringLiteral("select uid from store_set where uid > 0"
                                                               " and shop_id =:shop_id"),
                                                {{ShopId, m_storeId}});
    if (!rows)
        return rows;
    QVariantMap values{{ShopId, m_storeId},
                       {QStringLiteral("call_print"), settings.callPrint ? 1 : 0},
                       {QStringLiteral("auto_sms"), settings.autoSms ? 1 : 0},
                       {QStringLiteral("dual_monitor"), settings.dualMonitor ? 1 : 0}};
    // Port columns by device: terminal use_check/comport1, caller ID use_call_star/comport2,
    // kitchen use_kitchen_print/comport3.
    insertPort(values, settings.terminal, "use_check", "comport1", "comport1_rate");
    insertPort(values, settings.callerId, "use_call_star", "comport2", "comport2_rate");
    insertPort(values, settings.kitchen, "use_kitchen_print", "comport3", "comport3_rate");
    // No row yet: insert one, with written() turning the insert result into a PosWrite.
    if (rows->isEmpty())
        return written(m_db.insert(QStringLiteral("insert into store_set ("
                                                  " shop_id, use_check, use_call_star, use_kitchen_print,"
                                                  " comport1, comport1_rate, comport2, comport2_rate, comport3, comport3_rate,"
                                                  " call_print, auto_sms, dual_monitor"
                                                  ") VALUES ("
                                                  " :shop_id, :use_check, :use_call_star, :use_kitchen_print,"
                                                  " :comport1, :comport1_rate, :comport2, :comport2_rate, :comport3, :comport3_rate,"
                                                  " :call_print, :auto_sms, :dual_monitor"
                                                  ")"),
                                   values));
    // The update matches on shop_id alone; the shop_id entry in the same map supplies the WHERE
    // binding.
    return m_db.execute(QStringLiteral("update store_set SET"
                                       "  use_check = :use_check"
                                       " ,use_call_star = :use_call_star"
                                       " ,use_kitchen_print = :use_kitchen_print"
                                       " ,comport1 = :comport1"
                                       " ,comport1_rate = :comport1_rate"
                                       " ,comport2 = :comport2"
                                       " ,comport2_rate = :comport2_rate"
                                       " ,comport3 = :comport3"
                                       " ,comport3_rate = :comport3_rate"
                                       " ,call_print = :call_print"
                                       " ,auto_sms = :auto_sms"
                                       " ,dual_monitor = :dual_monitor"
                                       " WHERE shop_id = :shop_id"),
                        values);
}

} // namespace qx::pos
