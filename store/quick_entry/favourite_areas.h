#pragma once
#include "core/startup_load.h"
#include "orderdesk/geocoding.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qx::store {

// Keys of the filter buttons over the favourite areas, in button order:
// "ㄱ".."ㅎ", "0~9", "A~Z", "All".
const QStringList &favouriteFilterKeys();

// Whether an area shown as `address` passes the filter button `key`: the
// consonant buttons keep the address whose first character starts with that
// consonant ("ㄱ", "ㄷ", "ㅂ", "ㅅ", "ㅈ" also keep their doubled forms),
// "0~9" a leading digit, "A~Z" a leading Latin letter, "All" everything.
bool favouriteMatches(const QString &address, const QString &key);

// Indexes into `areas` of the entries that pass `key`, in list order.
QList<int> favouriteRows(const QList<StoreMapEntry> &areas, const QString &key);

using orderdesk::Coordinates;

// "latitude,longitude" split in two; both empty unless exactly two parts.
Coordinates splitCoordinates(const QString &text);

} // namespace qx::store
