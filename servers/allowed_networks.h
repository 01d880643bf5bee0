#pragma once
// The networks a server accepts peers from, shared by the middleware and the
// web server: loopback and the private ranges by default, "*" for all.
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

#include <algorithm>
#include <optional>

namespace qx::servers {

using Subnet = QPair<QHostAddress, int>;

inline const QString kPrivateNetworks = QStringLiteral("127.0.0.0/8,10.0.0.0/8,172.16.0.0/12,192.168.0.0/16");

// Comma-separated "a.b.c.d/n" entries; an empty list (from "*") allows all.
// Nothing when an entry is not a network (`error` names it).
inline std::optional<QList<Subnet>> parseNetworks(const QString &text, QString *error)
{
    QList<Subnet> networks;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        const QString entry = part.trimmed();
        if (entry == u'*')
            return QList<Subnet>();
        const Subnet subnet = QHostAddress::parseSubnet(entry);
        if (subnet.first.isNull()) {
            *error = QStringLiteral("bad network \"%1\"").arg(entry);
            return std::nullopt;
        }
        networks.append(subnet);
    }
    return networks;
}

// An IPv4 peer that reaches an IPv6 socket counts by its IPv4 address.
inline bool networkAllows(const QList<Subnet> &networks, const QHostAddress &address)
{
    if (networks.isEmpty())
        return true;
    bool mapped = false;
    const quint32 ipv4 = address.toIPv4Address(&mapped);
    const QHostAddress peer = mapped ? QHostAddress(ipv4) : address;
    return std::any_of(networks.begin(), networks.end(), [&peer](const Subnet &subnet) { return peer.isInSubnet(subnet); });
}

} // namespace qx::servers
