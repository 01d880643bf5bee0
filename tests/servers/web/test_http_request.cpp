// How a request's target and form become the routes' path and fields.
#include "servers/web/http_request.h"

#include <QtTest>

using qx::web::Params;

class TestHttpRequest : public QObject {
    Q_OBJECT

private slots:
    void fieldsAreDecodedAndTheFirstValueWins_data()
    {
        // Each row runs paramsOf on a target, a content type and a body, then checks one key.
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected"); // a null string: the key is absent

        // The form type counts even with a parameter after it, as the charset row shows; any other
        // type leaves the body unread.
        const QByteArray form = qx::web::kFormContentType;
        QTest::newRow("query") << QByteArray("/p?uid=7&mode=cancel") << QByteArray() << QByteArray() << "mode" << "cancel";
        QTest::newRow("repeated key: the first wins") << QByteArray("/p?a=1&a=2") << QByteArray() << QByteArray() << "a" << "1";
        // Plus becomes a space and %2B becomes a literal plus; the other escapes are bytes of
        // UTF-8 that are put together into the expected text.
        QTest::newRow("plus is a space, percent a byte of UTF-8")
            << QByteArray("/p?addr=%EC%84%9C%EC%9A%B8+%EA%B0%95%EB%82%A8%2B1") << QByteArray() << QByteArray() << "addr"
            << QStringLiteral("서울 강남+1");
        QTest::newRow("form field") << QByteArray("/p") << form << QByteArray("uid=9&call_process=8") << "call_process"
                                    << "8";
        QTest::newRow("form with a charset") << QByteArray("/p") << form + "; charset=UTF-8" << QByteArray("uid=9") << "uid"
                                             << "9";
        // Query fields are read before the body's, so with the first value winning, uid is 1 from
        // the query and not 2 from the form.
        QTest::newRow("the query comes before the form") << QByteArray("/p?uid=1") << form << QByteArray("uid=2") << "uid"
                                                         << "1";
        QTest::newRow("a body of another type is no form")
            << QByteArray("/p") << QByteArray("text/plain") << QByteArray("uid=9") << "uid" << QString();
        // A key with no '=' is present with an empty, non-null value, unlike the absent key of the
        // text/plain row.
        QTest::newRow("key without a value") << QByteArray("/p?flag&x=1") << QByteArray() << QByteArray() << "flag" << "";
        QTest::newRow("empty fields are skipped") << QByteArray("/p?&&x=1&") << QByteArray() << QByteArray() << "x" << "1";
        // Only the first '=' splits the key from the value, so the rest stays in the value.
        QTest::newRow("value holding '='") << QByteArray("/p?t=a=b") << QByteArray() << QByteArray() << "t" << "a=b";
    }
    void fieldsAreDecodedAndTheFirstValueWins()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const Params params = qx::web::paramsOf(target.toStdString(), contentType.toStdString(), body.toStdString());
        // The presence check is needed because an empty QString and a null one compare equal, so
        // value() alone cannot tell an absent key from an empty value.
        QCOMPARE(params.contains(key), !expected.isNull());
        QCOMPARE(params.value(key), expected);
    }

    void pathIsDecodedWithoutTheQuery_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << QByteArray("/healthz") << "/healthz";
        QTest::newRow("query cut") << QByteArray("/asp/?store_id=demo01") << "/asp/";
        // In a path '+' stays literal, unlike in fields; only percent escapes are decoded, and
        // everything from '?' on is dropped.
        QTest::newRow("percent decoded, plus kept") << QByteArray("/app/Updater/ADM/lib/a%20b+c.dll?x") << "/app/Updater/ADM/lib/a b+c.dll";
        // decodedPath does not fold dot segments, so "../" comes through as it is and the update
        // area has to refuse it.
        QTest::newRow("encoded slash and dots stay for the update area to judge")
            << QByteArray("/app/Updater/ADM/%2e%2e%2fsecret") << "/app/Updater/ADM/../secret";
    }
    void pathIsDecodedWithoutTheQuery()
    {
        QFETCH(QByteArray, target);
        QFETCH(QString, path);
        QCOMPARE(qx::web::decodedPath(target.toStdString()), path);
    }
};

QTEST_GUILESS_MAIN(TestHttpRequest)
#include "test_http_request.moc"
