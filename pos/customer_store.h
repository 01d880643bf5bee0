#pragma once
// The store's customers in the point of sale's database (`member`): the
// one place that writes their SQL for the customer windows, the room's
// quick entry and the order window's points.
#include "pos/pos_result.h"

#include <QList>
#include <QString>

namespace qx::pos {

class TmsDB;

// A row of member.
struct MemberRecord {
    qint64 uid = -1; // -1: not stored yet
    QString tel;
    QString name;
    QString addr1;
    QString addr2;
    QString zipcode;
    QString lat;
    QString lon;
    qint64 point = 0;
    bool operator==(const MemberRecord &) const = default;
};

// Where a delivery goes: the customer's telephone, address and place.
struct Customer {
    QString tel;
    QString addr1;
    QString addr2;
    QString lat;
    QString lon;
};

Customer customerOf(const MemberRecord &member);

class CustomerStore {
public:
    // `storeId` is kept by reference: the session's store at each statement.
    CustomerStore(TmsDB &db, const QString &storeId);

    // The store's customers, newest first; `search` (when not empty) keeps
    // those whose telephone or name contains it.
    PosResult<QList<MemberRecord>> members(const QString &search = {});
    // The customers of a telephone, oldest first (one, unless typed twice).
    PosResult<QList<MemberRecord>> withTel(const QString &tel);
    // True while the customer is stored (another station may have deleted it).
    PosResult<bool> isStored(qint64 uid);

    // A new customer; its uid.
    PosResult<qint64> add(const MemberRecord &member);
    // Every column of a stored customer, its points included.
    PosWrite update(const MemberRecord &member);
    // Telephone, name, address and place of a stored customer; its points stay.
    PosWrite updateDetails(const MemberRecord &member);
    PosWrite remove(qint64 uid);
    // The balance moved by `change`, unless that would take it below zero
    // (then it is left as it is).
    PosWrite addPoints(qint64 uid, qint64 change);

private:
    PosResult<QList<MemberRecord>> select(const QString &condition, const QVariantMap &params);

    TmsDB &m_db;
    const QString &m_storeId;
};

} // namespace qx::pos
