#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace qx::pos {

// The store's details printed at the foot of a receipt (from the session:
// StoreComnumber, StoreName, StoreAddress, COMTEL).
struct ReceiptStore {
    QString comNumber;
    QString name;
    QString address;
    QString telephone;
};

// Supply and VAT of a price that includes 10% VAT: supply is the price
// divided by 1.1, rounded to the nearest won; VAT is the rest.
struct VatSplit {
    qint64 supply = 0;
    qint64 vat = 0;
};
VatSplit splitVat(qint64 price);

// The customer receipt: header (date, supply, VAT, total, each amount
// right-aligned to 32 code-page columns), the order's item lines, footer.
QStringList receiptLines(qint64 price, const QString &orderDate, const QStringList &content, const ReceiptStore &store);

// The caller ticket for an incoming call.
QStringList callerTicketLines(const QString &telephone, const QString &time, const QString &address,
                              const QString &addressDetail);

// What the kitchen needs to cook one order: where it goes, when it was
// sent, and each item with its count and options.
struct KitchenItem {
    QString name;
    int count = 1;
    QStringList options; // "곱배기", "포장", "서비스", ...
};
struct KitchenTicket {
    enum class Destination { Table, Delivery };
    Destination destination = Destination::Table;
    int floor = 1;
    int number = 0; // the table as shown (position + 1) or the delivery number
    QDateTime time;
    QList<KitchenItem> items;
};
QStringList kitchenTicketLines(const KitchenTicket &ticket);

// Lines as the printer takes them: each in the 8-bit code page followed by
// CR LF, then CR LF and ESC "i" (cut).
QByteArray printBytes(const QStringList &lines);

} // namespace qx::pos
