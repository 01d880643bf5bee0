#pragma once
#include <QList>
#include <QString>

#include <optional>

namespace qx::store {

// One earlier delivery of a customer: when, what, how much.
struct PastOrder {
    QString date; // "yyyy-mm-dd hh:nn"
    QString items; // "짜장면 x2, 군만두 x1"
    qint64 amount = 0;
    bool operator==(const PastOrder &) const = default;
};

// A customer of the store as the point of sale keeps it (table member).
struct Customer {
    QString telephone;
    QString name;
    QString address;       // zip1
    QString addressDetail; // zip2
    QString latitude;
    QString longitude;
    QList<PastOrder> lastOrders; // newest first, at most three
};

// The store's customers, looked up by telephone.
class CustomerDirectory {
public:
    static constexpr int PastOrdersShown = 3;
    virtual ~CustomerDirectory() = default;
    virtual std::optional<Customer> findByTelephone(const QString &telephone) const = 0;
};

// Over the point of sale's database (tables member and order_list), on the
// Qt SQL connection of that name; every statement binds its values.
class SqlCustomerDirectory final : public CustomerDirectory {
public:
    SqlCustomerDirectory(QString connectionName, QString storeId);
    std::optional<Customer> findByTelephone(const QString &telephone) const override;

private:
    QList<PastOrder> lastOrders(const QString &telephone) const;

    QString m_connectionName;
    QString m_storeId;
};

} // namespace qx::store
