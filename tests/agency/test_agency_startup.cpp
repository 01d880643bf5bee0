// The agency program's start up to the login.
#include "agency/startup.h"
#include "core/envelopes.h"
#include "core/paths.h"
#include "core/request_channel.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/startup_load.h"
#include "recording_presenter.h"
#include "run_log.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

// Runs the agency program's start-up functions against a temporary home directory, with message
// boxes caught by a recording presenter instead of being shown. initTestCase sends the run log
// into that directory and installs the presenter once. init then clears the session, the start-up
// lists and the recorded boxes before every test, because all three are process-wide and would
// otherwise carry over between tests. The tests check the login preset taken from the command
// line, the report when the start-up finds a missing file, and how the login is prepared from
// settings.
class TestAgencyStartup : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    RecordingPresenter m_boxes;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        logInto(m_home.path());
        // The presenter is installed once for the whole run; cleanupTestCase puts back nullptr so
        // the presenter no longer points at m_boxes.
        qx::setMessagePresenter(&m_boxes);
    }
    void init()
    {
        qx::resetSession();
        qx::clearStartupLists();
        m_boxes.shown.clear();
    }
    void cleanupTestCase() { qx::setMessagePresenter(nullptr); }

    void commandLinePresetsTheLogin_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("id");
        // Only an argument with exactly two comma parts presets the ID; one part or three parts
        // leave it empty.
        QTest::newRow("id and password") << QStringList{"QX_ADM", "AG001,1234"} << "AG001";
        QTest::newRow("id alone") << QStringList{"QX_ADM", "AG001"} << "";
        QTest::newRow("three parts") << QStringList{"QX_ADM", "AG001,1234,x"} << "";
        QTest::newRow("no argument") << QStringList{"QX_ADM"} << "";
    }
    void commandLinePresetsTheLogin()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, id);

        qx::agencyFormCreate(arguments);

        // GT_USERIF is global state, which is why init resets the session before each row.
        QCOMPARE(qx::GT_USERIF.ID, id);
    }

    void missingTemplateStoreIsReported()
    {
        qx::agencyFormCreate({"QX_ADM"});

        // With the fresh home directory, the start-up raises exactly one box, and its text opens
        // with the missing-file message.
        QCOMPARE(m_boxes.shown.size(), 1);
        QVERIFY(m_boxes.shown.first().text.startsWith("프로그램 실행에 중요한 파일이 없습니다."));
    }

    void loginPreparationUsesSettingsAndAPortOfTheEight()
    {
        QFile ini(m_home.filePath("prepare.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The file gives a server host and the MuteSound user setting, and loginPreparation must
        // copy both.
        ini.write("[Server]\nHost=10.1.2.3\n[User]\nMuteSound=1\n");
        ini.close();
        const qx::IniFile settings(ini.fileName());
        const QStringList ports{"19991", "19992", "19993", "19994", "19981", "19982", "19983", "19984"};
        // A fixed seed makes the port draws repeatable, so the check that all eight ports appear
        // cannot fail by chance.
        QRandomGenerator generator(42);

        QSet<QString> drawn;
        for (int run = 0; run < 64; ++run) {
            qx::agencyPrepareLogin(generator, settings);
            // QVERIFY2 prints the port that was drawn if it is not one of the eight.
            QVERIFY2(ports.contains(qx::SERVER_PORT), qPrintable(qx::SERVER_PORT));
            drawn << qx::SERVER_PORT;
        }

        // Over 64 draws the seeded generator must reach every one of the eight ports.
        QCOMPARE(drawn.size(), 8);
        QCOMPARE(qx::SERVER_IP, "10.1.2.3");
        QCOMPARE(qx::GT_SOCKET.IP, "10.1.2.3");
        // The setting is copied as the text "1", not converted to a number.
        QCOMPARE(qx::GT_USERSET.MuteSound, "1");
    }
};

QTEST_MAIN(TestAgencyStartup)
#include "test_agency_startup.moc"
