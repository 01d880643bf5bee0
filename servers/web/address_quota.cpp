/*
 * Counts the live connections of each peer address under one mutex. take() raises the count and
 * returns a Slot. The Slot's destructor calls release() to lower the count, and the entry is
 * erased once it reaches zero.
 */
#include "servers/web/address_quota.h"

#include <utility>

namespace qx::web {

AddressQuota::AddressQuota(int perAddress) : m_perAddress(perAddress) {}

AddressQuota::Slot::Slot(AddressQuota *quota, QString address) : m_quota(quota), m_address(std::move(address)) {}

// The moved-from slot's quota is set to null, so only the new slot releases.
AddressQuota::Slot::Slot(Slot &&other) noexcept : m_quota(std::exchange(other.m_quota, nullptr)), m_address(std::move(other.m_address)) {}

AddressQuota::Slot::~Slot()
{
    if (m_quota)
        m_quota->release(m_address);
}

std::optional<AddressQuota::Slot> AddressQuota::take(const QString &address, bool *firstRefusal)
{
    std::lock_guard lock(m_mutex);
    // operator[] inserts a zero entry for a new address, so with a limit of 2 the first call finds
    // 0 and is allowed.
    Held &held = m_held[address];
    const bool refused = held.connections >= m_perAddress;
    if (firstRefusal)
        *firstRefusal = refused && !held.refused;
    if (refused) {
        held.refused = true;
        return std::nullopt;
    }
    ++held.connections;
    return Slot(this, address);
}

void AddressQuota::release(const QString &address)
{
    std::lock_guard lock(m_mutex);
    const auto held = m_held.find(address);
    if (held == m_held.end())
        return;
    if (--held->connections == 0)
        m_held.erase(held); // the table holds only the addresses connected now
    else
        held->refused = false;
}

} // namespace qx::web
