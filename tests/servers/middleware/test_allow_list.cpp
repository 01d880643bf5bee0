// The middleware's built-in allow-list against the programs' named
// statements: every complete form of every statement is admitted with
// exactly its roles, access, row owner and weight, and a statement that names its
// rows by key carries that key's literal for the owner check.
#include "core/statements/named_statements.h"
#include "servers/db/dialect/sql_shape.h"
#include "servers/middleware/allow_list.h"

#include <QtTest>

#include <map>

namespace st = qx::statements;

namespace {

// The column whose literal names the row an owner kind checks.
const char *keyColumnOf(st::RowOwner owner)
{
    switch (owner) {
    case st::RowOwner::Order: return "UID";
    case st::RowOwner::Compulsion: return "ORDERS_UID";
    case st::RowOwner::Rider: return "D_ID";
    case st::RowOwner::Complaint: return "UID";
    case st::RowOwner::None: break;
    }
    return nullptr;
}

bool comparesColumn(const qx::sql::StatementShape &shape, const std::string &column)
{
    return std::any_of(shape.columnValues.begin(), shape.columnValues.end(),
                       [&](const qx::sql::ColumnValue &value) { return value.column == column; });
}

} // namespace

class TestAllowList : public QObject {
    Q_OBJECT

private slots:
    void everyFormIsAdmittedAsNamed_data()
    {
        QTest::addColumn<int>("statement");
        QTest::addColumn<QByteArray>("form");
        const auto statements = st::all();
        QVERIFY(statements.size() > 50);
        for (int i = 0; i < int(statements.size()); ++i) {
            const std::vector<std::string> forms = st::completeForms(*statements[i]);
            for (std::size_t f = 0; f < forms.size(); ++f)
                QTest::addRow("%s #%zu", std::string(statements[i]->name).c_str(), f)
                    << i << QByteArray::fromStdString(forms[f]);
        }
    }

    void everyFormIsAdmittedAsNamed()
    {
        QFETCH(int, statement);
        QFETCH(QByteArray, form);
        const st::NamedStatement &named = *st::all()[statement];
        const qx::sql::StatementShape shape = qx::sql::shapeOf(form.toStdString());
        QVERIFY2(shape.ok && shape.refusal.empty(), (shape.error + shape.refusal).c_str());

        const qx::mw::AllowedShape *allowed = qx::mw::AllowList().find(shape.text);
        QVERIFY2(allowed, shape.text.c_str());
        QCOMPARE(allowed->roles, named.roles);
        QCOMPARE(allowed->access, named.access);
        QCOMPARE(allowed->owner, named.owner);
        QCOMPARE(allowed->weight, named.weight);
        if (const char *key = keyColumnOf(named.owner))
            QVERIFY2(comparesColumn(shape, key), key);
    }

    // The list's own agreement: one shape, one set of roles, access, owner and weight.
    void statementsOfOneShapeAgree()
    {
        std::map<std::string, const st::NamedStatement *> byShape;
        for (const st::NamedStatement *named : st::all()) {
            for (const std::string &form : st::completeForms(*named)) {
                const auto [it, added] = byShape.emplace(qx::sql::shapeOf(form).text, named);
                const st::NamedStatement &first = *it->second;
                const bool agree =
                    first.roles == named->roles && first.access == named->access && first.owner == named->owner
                    && first.weight == named->weight;
                QVERIFY2(added || agree, qPrintable(QStringLiteral("%1 / %2").arg(
                                             QString::fromUtf8(first.name.data(), qsizetype(first.name.size())),
                                             QString::fromUtf8(named->name.data(), qsizetype(named->name.size())))));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestAllowList)
#include "test_allow_list.moc"
