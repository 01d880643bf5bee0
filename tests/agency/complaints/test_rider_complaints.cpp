// The complaint log against the real middleware, and the store entry on
// behalf with the program starter recorded.
#include "agency_fixture.h"
#include "tests/support/recording_seams.h"

#include "agency/complaints/rider_complaints.h"
#include "agency/complaints/store_entry.h"
#include "core/envelopes.h"
#include "core/login.h"
#include "core/program_starter.h"
#include "core/requests.h"
#include "core/session.h"
#include "core/sql_text.h"
#include "core/statements/store_statements.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace qx::agency;

namespace {
// Lists every complaint in insertion order, as "rider/message" once probe joins it. init declares
// it as a probe.
const QString kComplaints = QStringLiteral("SELECT RIDER_ID, MSG FROM RIDER_COMPLAINT WHERE UID > 0 ORDER BY UID");

// Fills only the store fields that the filter, entry and login-argument tests read.
AgencyStore store(const QString &id, const QString &password, const QString &name, const QString &tel,
                  const QString &mobile)
{
    AgencyStore s;
    s.comId = id;
    s.password = password;
    s.name = name;
    s.tel = tel;
    s.hTel = mobile;
    return s;
}
} // namespace

class TestRiderComplaints : public QObject {
    Q_OBJECT

    std::unique_ptr<AgencyFixture> f;
    std::unique_ptr<RiderComplaints> c;

    // written is the WDATE text. The message is put into the SQL as it stands.
    void addComplaint(const QString &rider, const QString &message, const QString &written)
    {
        QVERIFY(f->exec(QStringLiteral("INSERT INTO RIDER_COMPLAINT (RIDER_ID, WDATE, MSG) VALUES ('%1', '%2', '%3')")
                            .arg(rider, written, message)));
    }
    // Each complaint becomes "rider:message", in the order the log holds them.
    QStringList listed() const
    {
        QStringList list;
        for (const Complaint &complaint : c->complaints())
            list << complaint.riderId + QLatin1Char(':') + complaint.message;
        return list;
    }

private slots:
    // Each test gets a fresh database. r3 is a third ag01 rider whose name extends r1's name,
    // which the exact-name cases need. The complaints are r1's an hour ago, r3's half an hour ago,
    // r2's (an ag02 rider) twenty minutes ago, and r1's a day ago.
    void init()
    {
        f = std::make_unique<AgencyFixture>();
        f->probes = {kComplaints};
        QX_START_AGENCY_FIXTURE(*f);
        QVERIFY(f->exec(QStringLiteral("INSERT INTO C_DRIVER (D_ID, D_NAME, D_CATE) VALUES ('r3', '김기사님', 'ag01')")));
        addComplaint(QStringLiteral("r1"), QStringLiteral("늦음"), f->at(60));
        addComplaint(QStringLiteral("r3"), QStringLiteral("불친절"), f->at(30));
        addComplaint(QStringLiteral("r2"), QStringLiteral("다른 대리점"), f->at(20));
        addComplaint(QStringLiteral("r1"), QStringLiteral("어제"), f->at(24 * 60));
        c = std::make_unique<RiderComplaints>(f->session(), f->context.requests);
        // Notices from the log go to presentNotice, so they show up in f->boxes.
        AgencyFixture::present(*c);
    }
    void cleanup()
    {
        // The log was built from the fixture's session and requests, so it is released before the
        // fixture.
        c.reset();
        f.reset();
    }

    void listsTheDaysComplaintsOfTheAgencysRiders()
    {
        // Only today's complaints about ag01 riders are listed, newest first: r3's (30 minutes)
        // before r1's (60 minutes). r2 belongs to ag02, and r1's other complaint is a day old.
        QVERIFY(c->search());
        QCOMPARE(listed(), (QStringList{QStringLiteral("r3:불친절"), QStringLiteral("r1:늦음")}));
        // The rider name and company are joined in from the seed rows of r1 and ag01.
        QCOMPARE(c->complaints()[1].riderName, QStringLiteral("김기사"));
        QCOMPARE(c->complaints()[1].company, QStringLiteral("강남대리점"));
        // Moving the start back one day adds r1's day-old complaint, for 3 rows. r2's complaint
        // stays out.
        c->startDate = f->now.date().addDays(-1);
        QVERIFY(c->search());
        QCOMPARE(listed().size(), 3);
    }

    void searchByRider_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("found");
        // "by id" finds only today's r1 complaint. Name matching is whole-name equality, so "김기"
        // matches neither rider. When both id and name are given they must belong to the same
        // rider.
        QTest::newRow("by id") << "r1" << "" << QStringList{"r1:늦음"};
        QTest::newRow("whole name") << "" << "김기사" << QStringList{"r1:늦음"};
        QTest::newRow("name is exact, not a part") << "" << "김기" << QStringList{};
        QTest::newRow("id and name together") << "r3" << "김기사님" << QStringList{"r3:불친절"};
        QTest::newRow("id and another rider's name") << "r3" << "김기사" << QStringList{};
    }
    void searchByRider()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QStringList, found);
        c->riderId = id;
        c->riderName = name;
        QVERIFY(c->search());
        QCOMPARE(listed(), found);
    }

    void entryNeedsARider()
    {
        // No rider id is set, so an error box is shown and the database still holds the four
        // complaints from init.
        QVERIFY(!c->enter(QStringLiteral("메모")));
        QCOMPARE(f->boxes.shown.size(), 1);
        QCOMPARE(f->boxes.shown[0].text, QStringLiteral("입력할 기사를 선택하십시오."));
        QCOMPARE(f->boxes.shown[0].kind, qx::MessageKind::Error);
        QCOMPARE(f->probe(kComplaints).size(), 4);
    }

    void entryWritesNowAndReloads()
    {
        c->riderId = QStringLiteral("r3");
        // The message contains quotes. The probe shows it stored exactly as typed.
        QVERIFY(c->enter(QStringLiteral("고객 항의 '심함'")));
        QCOMPARE(f->probe(kComplaints).last(), QStringLiteral("r3/고객 항의 '심함'"));
        // The riderId filter set to r3 is still in force after the reload. The new complaint,
        // written at now, comes before r3's earlier one, and r1's complaints are left out.
        QCOMPARE(listed(), (QStringList{QStringLiteral("r3:고객 항의 '심함'"), QStringLiteral("r3:불친절")}));
        // The time written is the held clock's time, compared on its first 19 characters.
        QCOMPARE(c->complaints()[0].written.left(19), f->now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }

    void deletionNeedsARow()
    {
        // An empty uid shows an information box and deletes nothing.
        QVERIFY(!c->remove(QString()));
        QCOMPARE(f->boxes.shown.size(), 1);
        QCOMPARE(f->boxes.shown[0].text, QStringLiteral("삭제할 목록을 선택하십시오."));
        QCOMPARE(f->boxes.shown[0].kind, qx::MessageKind::Information);
        QCOMPARE(f->probe(kComplaints).size(), 4);
    }

    void deletionRemovesTheRowAndReloads()
    {
        QVERIFY(c->search());
        // The first listed row is r3's complaint. Removing it leaves only r1's complaint on the
        // list and three rows in the database.
        const QString uid = c->complaints()[0].uid;
        QVERIFY(c->remove(uid));
        QCOMPARE(listed(), QStringList{QStringLiteral("r1:늦음")});
        QCOMPARE(f->probe(kComplaints).size(), 3);
    }

    void storeKeywordSearchesNameAndPhones_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("shown");
        // An empty keyword keeps both stores in their given order. The keyword is matched against
        // the name, phone and mobile. "천국02" matches st01 because the name ends in "천국" and the
        // phone starts with "02", so the fields are searched as one run of text.
        QTest::newRow("empty") << "" << QStringList{"st01", "st02"};
        QTest::newRow("name") << "짜장" << QStringList{"st02"};
        QTest::newRow("phone") << "0212" << QStringList{"st01"};
        QTest::newRow("mobile") << "0109" << QStringList{"st02"};
        QTest::newRow("across name and phone") << "천국02" << QStringList{"st01"};
        QTest::newRow("nothing") << "피자" << QStringList{};
    }
    void storeKeywordSearchesNameAndPhones()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, shown);
        const QList<AgencyStore> stores{
            store(QStringLiteral("st01"), QStringLiteral("pw"), QStringLiteral("김밥천국"), QStringLiteral("0212345678"),
                  QStringLiteral("01011112222")),
            store(QStringLiteral("st02"), QStringLiteral("pw"), QStringLiteral("역삼 짜장명가"), QStringLiteral("0311112222"),
                  QStringLiteral("01099998888"))};
        QStringList result;
        for (const AgencyStore &s : StoreEntry::filter(stores, keyword))
            result << s.comId;
        QCOMPARE(result, shown);
    }

    // Each entry asks for a launch token of its own: every one logs the store
    // in once, whatever the store list read at start carried.
    void eachEntryOnBehalfLogsTheStoreInWithAFreshToken()
    {
        // Gives st01 a password and state, so the store login statement can return its record.
        QVERIFY(f->exec(QStringLiteral("UPDATE C_COMPANY SET PASSWD = 'pw01', CSTATE = '0403' WHERE COMID = 'st01'")));
        RecordingStarter starter;
        // The program folders are just the home folder.
        StoreEntry entry(starter, f->context.requests, f->session().agencyId, {f->home.path()});
        // The password carried by the listed store is not used; every entry asks the middleware
        // for a token.
        const AgencyStore listed = store(QStringLiteral("st01"), QStringLiteral("token of the start"), {}, {}, {});
        QCOMPARE(entry.enterOnBehalf(listed), StoreEntry::Outcome::Started);
        QCOMPARE(entry.enterOnBehalf(listed), StoreEntry::Outcome::Started);
        QCOMPARE(starter.started.size(), 2);
        QStringList tokens;
        // Each start runs a QX_Shop file in the home folder, with the home folder as working
        // directory and a single argument that parses as login st01 with the token as its
        // password.
        for (const RecordingStarter::Start &start : starter.started) {
            QCOMPARE(QFileInfo(start.program).dir().path(), f->home.path());
            QVERIFY(QFileInfo(start.program).fileName().startsWith(QStringLiteral("QX_Shop")));
            QCOMPARE(start.workingDirectory, f->home.path());
            QCOMPARE(start.arguments.size(), 1);
            qx::TUSER_INFO login;
            QVERIFY(qx::presetLoginFromArgument(start.arguments[0], login));
            QCOMPARE(login.ID, QStringLiteral("st01"));
            tokens << login.PW;
        }
        // The two entries got different tokens.
        QVERIFY(tokens[0] != tokens[1]);
        // Runs the store login statement for st01 with the given password and counts the returned
        // records.
        const auto logIn = [this](const QString &password) {
            const std::optional<QString> sql = qx::fillSql(qx::statements::StoreLogin.text(), {QStringLiteral("st01"), password});
            return qx::readAnswer({f->context.requests.select(sql.value())}).valueOr({}).size();
        };
        // Each token logs in exactly once. The older token still works after the newer one has
        // been used, then fails on its second use. The listed password never logs in.
        QCOMPARE(logIn(tokens[1]), 1);
        QCOMPARE(logIn(tokens[0]), 1);
        QCOMPARE(logIn(tokens[0]), 0);
        QCOMPARE(logIn(listed.password), 0);

        // A store with no id gives NoStore, and nothing more is started.
        QCOMPARE(entry.enterOnBehalf(AgencyStore{}), StoreEntry::Outcome::NoStore);
        QCOMPARE(starter.started.size(), 2);
    }

    // Without a token the store program would only show its login window.
    void noLaunchTokenStartsNothing()
    {
        RecordingStarter starter;
        StoreEntry entry(starter, f->context.requests, f->session().agencyId, {f->home.path()});
        // With the middleware stopped, the token request cannot be answered, so NoLaunchToken is
        // returned and nothing starts.
        f->live->stop();
        QCOMPARE(entry.enterOnBehalf(store(QStringLiteral("st01"), QStringLiteral("pw01"), {}, {}, {})),
                 StoreEntry::Outcome::NoLaunchToken);
        QVERIFY(starter.started.isEmpty());
    }

    // A program folder that only holds the settings (a build, the demo): the
    // store program beside the agency program's own file starts, in the
    // program folder; one in the program folder itself comes first.
    void storeProgramIsLookedForInEachFolder()
    {
        // The settings folder comes first in the list and has no program; the binaries folder
        // holds an empty QX_Shop file.
        QTemporaryDir settingsFolder;
        QTemporaryDir binaries;
        const auto placeProgram = [](const QTemporaryDir &folder) {
            QFile file(folder.filePath(QStringLiteral("QX_Shop")));
            return file.open(QIODevice::WriteOnly);
        };
        QVERIFY(placeProgram(binaries));
        RecordingStarter starter;
        StoreEntry entry(starter, f->context.requests, f->session().agencyId, {settingsFolder.path(), binaries.path()});
        // The program is found in the second folder, but the working directory is the first
        // folder.
        QCOMPARE(entry.enterOnBehalf(store(QStringLiteral("st01"), {}, {}, {}, {})), StoreEntry::Outcome::Started);
        QCOMPARE(starter.started.size(), 1);
        QCOMPARE(starter.started[0].program, binaries.filePath(QStringLiteral("QX_Shop")));
        QCOMPARE(starter.started[0].workingDirectory, settingsFolder.path());
        // Once the first folder also holds QX_Shop, storeProgram picks that one, so folders are
        // searched in list order.
        QVERIFY(placeProgram(settingsFolder));
        QCOMPARE(entry.storeProgram(), settingsFolder.filePath(QStringLiteral("QX_Shop")));
    }

    void aStoreProgramFoundNowhereDoesNotStart()
    {
        QTemporaryDir empty;
        // A real starter; with no QX_Shop in the only folder, the result is CannotStart.
        qx::DetachedProgramStarter starter;
        StoreEntry entry(starter, f->context.requests, f->session().agencyId, {empty.path()});
        QCOMPARE(entry.enterOnBehalf(store(QStringLiteral("st01"), {}, {}, {}, {})), StoreEntry::Outcome::CannotStart);
    }

    // The store program cannot split such a parameter into two parts and
    // shows its login window instead.
    void aCommaInThePasswordLeavesTheStoreProgramAtItsLogin()
    {
        // The argument is id and password joined by a comma. "a,b" gives three parts, so parsing
        // fails, while "st01,ab" parses.
        const QString argument = StoreEntry::loginArgument(store(QStringLiteral("st01"), QStringLiteral("a,b"), {}, {}, {}));
        QCOMPARE(argument, QStringLiteral("st01,a,b"));
        QVERIFY(!qx::presetLoginFromArgument(argument, f->context.session.user));
        QVERIFY(qx::presetLoginFromArgument(QStringLiteral("st01,ab"), f->context.session.user));
    }
};

QTEST_GUILESS_MAIN(TestRiderComplaints)
#include "test_rider_complaints.moc"
