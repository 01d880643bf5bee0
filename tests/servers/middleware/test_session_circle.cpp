// The circle table, rule by rule: a value of a relation the rule names
// passes, a value of every other relation is refused.
#include "servers/middleware/session_circle.h"

#include <QTest>

using namespace qx::mw;

namespace {

// Every relation gets one member of its own name.
Circle everyRelation()
{
    Circle circle;
    for (int i = 0; i < kRelationCount; ++i)
        circle.members[size_t(i)].insert(QStringLiteral("member%1").arg(i));
    return circle;
}

std::string memberOf(int relationIndex)
{
    return "member" + std::to_string(relationIndex);
}

// Answers the circle's lookups from a small network: stores s1 and s2 of
// agency a1, its riders, no allies; counts the reads of the riders.
class NetworkLookups : public RequestExecutor {
public:
    QStringList riders{QStringLiteral("r1"), QStringLiteral("r2")};
    int riderReads = 0;

    ExecResult run(const QString &sql) override
    {
        ExecResult result;
        result.ok = true;
        QList<QStringList> rows;
        if (sql.contains(QLatin1String("FROM C_COMPANY WHERE COMID")))
            rows = {{QStringLiteral("a1")}};
        else if (sql.contains(QLatin1String("FROM C_ENTERPRISE WHERE COMID")))
            rows = {{QStringLiteral("sole")}};
        else if (sql.contains(QLatin1String("FROM C_DRIVER"))) {
            ++riderReads;
            for (const QString &rider : riders)
                rows.append({rider});
        }
        result.rows = qx::db::RowSet::fromLists(rows);
        return result;
    }
};

SessionIdentity storeSession(const QString &storeId)
{
    SessionIdentity identity;
    identity.role = SessionRole::Store;
    identity.loginId = storeId;
    return identity;
}

} // namespace

class TestSessionCircle : public QObject {
    Q_OBJECT
private slots:
    void eachRuleReachesExactlyItsRelations_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("column");
        QTest::addColumn<uint>("relations");
        for (const CircleRule &rule : circleRules())
            QTest::addRow("%s %s", rule.role == SessionRole::Store ? "store" : "agency", rule.column)
                << int(rule.role) << QString::fromLatin1(rule.column) << rule.relations;
    }
    void eachRuleReachesExactlyItsRelations()
    {
        QFETCH(int, role);
        QFETCH(QString, column);
        QFETCH(uint, relations);
        const Circle circle = everyRelation();
        for (int i = 0; i < kRelationCount; ++i) {
            const std::vector<qx::sql::ColumnValue> values{{column.toStdString(), memberOf(i)}};
            const bool reaches = !outsideCircle(SessionRole(role), circle, values);
            QCOMPARE(reaches, bool(relations & (1u << i)));
        }
    }

    void emptyValuesAndOtherColumnsPass()
    {
        const Circle circle = everyRelation();
        QVERIFY(!outsideCircle(SessionRole::Store, circle, {{"RIDER_ID", ""}}));
        QVERIFY(!outsideCircle(SessionRole::Store, circle, {{"ORDER_STATE", "stranger"}}));
        const auto outside = outsideCircle(SessionRole::Store, circle, {{"STORE_ID", memberOf(0)}, {"STORE_ID", "stranger"}});
        QVERIFY(outside);
        QCOMPARE(outside->value, std::string("stranger"));
    }

    void everyIdentityColumnHasARuleForBothRoles()
    {
        for (const char *column : {"COMID", "STORE_ID", "CATE", "AGENCY_ID", "SOLE_AGENCY_ID", "DRIVER_AGENCY_ID",
                                   "D_CATE", "G_USERID", "RIDER_ID"}) {
            for (const SessionRole role : {SessionRole::Store, SessionRole::Agency}) {
                const Circle empty;
                QVERIFY2(outsideCircle(role, empty, {{column, "stranger"}}), column);
            }
        }
    }

    // Stores of one agency share its side, read once within the keep time;
    // a circle is as old as its side, so a rider who left the agency leaves
    // every store's circle when the side is read again.
    void storesOfAnAgencyShareItsSide()
    {
        NetworkLookups lookups;
        AgencySides sides(50);
        const std::optional<LoadedCircle> first = loadCircle(storeSession(QStringLiteral("s1")), lookups, sides);
        const std::optional<LoadedCircle> second = loadCircle(storeSession(QStringLiteral("s2")), lookups, sides);
        QVERIFY(first && second);
        QCOMPARE(lookups.riderReads, 1);
        QCOMPARE(second->readAtMs, first->readAtMs);
        QVERIFY(first->circle[Self].contains(QStringLiteral("s1")));
        QVERIFY(!first->circle[Self].contains(QStringLiteral("s2")));
        QVERIFY(second->circle[OwnRiders].contains(QStringLiteral("r2")));
        QVERIFY(second->circle[SoleAgency].contains(QStringLiteral("sole")));

        lookups.riders = {QStringLiteral("r1")};
        QTest::qWait(60);
        const std::optional<LoadedCircle> later = loadCircle(storeSession(QStringLiteral("s2")), lookups, sides);
        QVERIFY(later);
        QCOMPARE(lookups.riderReads, 2);
        QVERIFY(later->readAtMs > first->readAtMs);
        QVERIFY(!later->circle[OwnRiders].contains(QStringLiteral("r2")));
        QVERIFY(later->circle[OwnRiders].contains(QStringLiteral("r1")));
    }
};

QTEST_GUILESS_MAIN(TestSessionCircle)
#include "test_session_circle.moc"
