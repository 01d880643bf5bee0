#pragma once
// The desk's outbox of delivery requests: a request is written here before
// it is sent and leaves only once the central database holds its order, so
// nothing typed is lost to a line that is down or an answer that never came.
#include "orderdesk/order_record.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace qx::orderdesk {

struct OutboxEntry {
    StoreOrderInsert order; // its requestKey names the entry
    QDateTime typedAt;      // when the send button was pressed
    QString refusal;        // empty while it waits; why it was refused when it went
    bool waiting() const { return refusal.isEmpty(); }
};

// The outbox file, a SQLite database beside the program's settings; several
// programs (a store and the agency entering for it) may share it, each
// reading the entries of its own store.
class RequestOutbox {
public:
    static inline const QString FileName = QStringLiteral("QX_outbox.db");

    // Opens (creating when missing) the file at `path`; ":memory:" keeps it in memory.
    explicit RequestOutbox(const QString &path);
    ~RequestOutbox();
    RequestOutbox(const RequestOutbox &) = delete;
    RequestOutbox &operator=(const RequestOutbox &) = delete;

    bool isOpen() const { return m_error.isEmpty(); }
    QString lastError() const { return m_error; }

    [[nodiscard]] bool add(const OutboxEntry &entry);
    // The store's entries in the order they were typed.
    QList<OutboxEntry> entries(const QString &storeId) const;
    [[nodiscard]] bool remove(const QString &storeId, const QString &requestKey);
    // An empty refusal makes the entry wait again.
    [[nodiscard]] bool setRefusal(const QString &storeId, const QString &requestKey, const QString &refusal);

private:
    bool exec(const QString &sql, const QVariantList &values) const;

    QString m_connection;
    mutable QString m_error;
};

} // namespace qx::orderdesk
