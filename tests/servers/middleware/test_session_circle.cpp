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
};

QTEST_GUILESS_MAIN(TestSessionCircle)
#include "test_session_circle.moc"
