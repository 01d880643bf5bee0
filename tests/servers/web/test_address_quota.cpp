// The share of connections each peer address may hold.
#include "servers/web/address_quota.h"

#include <QtTest>
#include <vector>

using qx::web::AddressQuota;

class TestAddressQuota : public QObject {
    Q_OBJECT

private slots:
    void anAddressHoldsItsShareAndNoMore()
    {
        AddressQuota quota(2);
        std::vector<AddressQuota::Slot> held;
        held.push_back(*quota.take(QStringLiteral("10.0.0.1")));
        held.push_back(*quota.take(QStringLiteral("10.0.0.1")));
        QVERIFY(!quota.take(QStringLiteral("10.0.0.1")));
        // Another address has a share of its own.
        QVERIFY(quota.take(QStringLiteral("10.0.0.2")));
        // Destroying one held Slot gives its place back, which is why the next take from the same
        // address succeeds again.
        held.pop_back();
        QVERIFY(quota.take(QStringLiteral("10.0.0.1")));
    }

    // A flood is logged once per time the address reaches its share.
    void onlyTheFirstRefusalOfAFloodIsNoted()
    {
        AddressQuota quota(1);
        bool first = true;
        std::optional<AddressQuota::Slot> slot = quota.take(QStringLiteral("10.0.0.1"), &first);
        QVERIFY(slot);
        // A granted take sets the flag to false; only the first refusal after the share is reached
        // sets it true, and each later refusal sets it false again.
        QVERIFY(!first);
        QVERIFY(!quota.take(QStringLiteral("10.0.0.1"), &first));
        QVERIFY(first);
        QVERIFY(!quota.take(QStringLiteral("10.0.0.1"), &first));
        QVERIFY(!first);

        // Giving the place back starts a new flood, so the next refusal is noted as first once
        // more.
        slot.reset();
        const std::optional<AddressQuota::Slot> again = quota.take(QStringLiteral("10.0.0.1"), &first);
        QVERIFY(again);
        QVERIFY(!quota.take(QStringLiteral("10.0.0.1"), &first));
        QVERIFY(first);
    }

    void aMovedSlotIsGivenBackOnce()
    {
        AddressQuota quota(1);
        {
            std::optional<AddressQuota::Slot> first = quota.take(QStringLiteral("10.0.0.1"));
            // The place now belongs to moved, and it is given back when moved leaves the block,
            // which the take after the block shows.
            AddressQuota::Slot moved(std::move(*first));
            first.reset(); // the moved-from slot gives nothing back
            QVERIFY(!quota.take(QStringLiteral("10.0.0.1")));
        }
        QVERIFY(quota.take(QStringLiteral("10.0.0.1")));
    }
};

QTEST_GUILESS_MAIN(TestAddressQuota)
#include "test_address_quota.moc"
