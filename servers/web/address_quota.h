#pragma once
// How many connections each peer address may hold at once, so that no
// single address can take every connection the server keeps.
#include <QHash>
#include <QString>
#include <mutex>
#include <optional>

namespace qx::web {

class AddressQuota {
public:
    explicit AddressQuota(int perAddress);

    // One connection's place; gives it back when destroyed.
    class Slot {
    public:
        Slot(Slot &&other) noexcept;
        Slot &operator=(Slot &&) = delete;
        ~Slot();

    private:
        friend class AddressQuota;
        Slot(AddressQuota *quota, QString address);
        AddressQuota *m_quota;
        QString m_address;
    };

    // Nothing when `address` already holds its share. `firstRefusal` tells
    // whether this is the first refusal since it reached it, so that a
    // flood is logged once, not once per connection.
    std::optional<Slot> take(const QString &address, bool *firstRefusal = nullptr);

private:
    void release(const QString &address);

    struct Held {
        int connections = 0;
        bool refused = false;
    };
    const int m_perAddress;
    std::mutex m_mutex;
    QHash<QString, Held> m_held;
};

} // namespace qx::web
