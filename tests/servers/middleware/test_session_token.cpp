// Session tokens: what one instance signs, every instance with the same key
// reads back; anything altered, expired or signed with another key is no
// session.
#include "servers/middleware/session_token.h"

#include <QTest>

using namespace qx::mw;

namespace {
// A fixed issue time keeps the expiry checks independent of the real clock; every issue and verify
// call is given these explicit seconds.
constexpr qint64 kNow = 1800000000;
}

class TestSessionToken : public QObject {
    Q_OBJECT
private slots:
    void roundTripsUnderTheSameKey()
    {
        const SessionTokens signer("key", 3600);
        // Verifying with a 60-second lifetime while the signer uses 3600 shows that the expiry
        // comes from the token, not from the verifier.
        const SessionTokens otherInstance("key", 60);
        for (const SessionRole role : {SessionRole::Store, SessionRole::Agency, SessionRole::HeadOffice,
                                       SessionRole::RidersService}) {
            const QString token = signer.issue(role, QStringLiteral("admin01"), QStringLiteral("v1"), kNow);
            const std::optional<SessionIdentity> identity = otherInstance.verify(token, kNow + 10);
            QVERIFY(identity);
            // The identity read back must match field for field: role, login id, issue time plus
            // the signer's 3600, and the credential version.
            QCOMPARE(*identity, (SessionIdentity{role, QStringLiteral("admin01"), kNow + 3600, QStringLiteral("v1")}));
        }
        // A non-ASCII login id containing a bar and a line break, together with an empty version,
        // still verifies, so such characters do not break the payload.
        QVERIFY(signer.verify(signer.issue(SessionRole::Store, QStringLiteral("역삼|1\n2"), QString(), kNow), kNow));
    }

    // A new password or a change of state gives another version; the same
    // row gives the same one on every instance.
    void credentialVersionFollowsTheAccount()
    {
        // The version is a pure function of its two inputs: equal inputs give an equal result, and
        // changing either input changes it.
        const QString version = credentialVersion(QStringLiteral("$argon2id$a"), QStringLiteral("0403"));
        QCOMPARE(credentialVersion(QStringLiteral("$argon2id$a"), QStringLiteral("0403")), version);
        QVERIFY(credentialVersion(QStringLiteral("$argon2id$b"), QStringLiteral("0403")) != version);
        QVERIFY(credentialVersion(QStringLiteral("$argon2id$a"), QStringLiteral("0404")) != version);
    }

    void refusesWhatIsNotASession_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<qint64>("now");
        const SessionTokens signer("key", 3600);
        const QString good = signer.issue(SessionRole::Store, QStringLiteral("demo01"), QStringLiteral("v1"), kNow);
        // A token is the payload, a dot, then the signature. section splits at the dots, which
        // lets the rows below swap payloads under the original signature.
        const QString payload = good.section(QLatin1Char('.'), 0, 0);
        const QString signature = good.section(QLatin1Char('.'), 1);
        const QString otherPayload =
            signer.issue(SessionRole::Agency, QStringLiteral("demo01"), QStringLiteral("v1"), kNow).section(QLatin1Char('.'), 0, 0);
        const QString otherVersion =
            signer.issue(SessionRole::Store, QStringLiteral("demo01"), QStringLiteral("v2"), kNow).section(QLatin1Char('.'), 0, 0);
        // The bound is exclusive: at exactly issue time plus lifetime, kNow + 3600 here, the token
        // is already refused.
        QTest::newRow("expired") << good << kNow + 3600;
        QTest::newRow("other key") << SessionTokens("other", 3600).issue(SessionRole::Store, QStringLiteral("demo01"), QString(), kNow) << kNow;
        // Another token's payload under this signature must fail, so the signature covers the role
        // and, in the next row, the credential version.
        QTest::newRow("role swapped, signature kept") << otherPayload + QLatin1Char('.') + signature << kNow;
        QTest::newRow("credential version swapped, signature kept") << otherVersion + QLatin1Char('.') + signature << kNow;
        // Ten characters of the signature are refused; a prefix of it is not accepted as a match.
        QTest::newRow("signature cut") << payload + QLatin1Char('.') + signature.left(10) << kNow;
        QTest::newRow("no signature") << payload << kNow;
        QTest::newRow("empty") << QString() << kNow;
        QTest::newRow("not base64") << QStringLiteral("!!!.???") << kNow;
    }
    void refusesWhatIsNotASession()
    {
        QFETCH(QString, token);
        QFETCH(qint64, now);
        // The verifier uses the same key and lifetime that signed the good token, so in the
        // altered rows only the change can cause the refusal.
        QVERIFY(!SessionTokens("key", 3600).verify(token, now));
    }
};

QTEST_GUILESS_MAIN(TestSessionToken)
#include "test_session_token.moc"
