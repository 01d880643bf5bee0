// The start both programs share, up to the login: files, templates, server
// address, user settings and the login preset, against a port nobody
// listens on.
#include "core/log.h"
#include "core/program_context.h"
#include "core/start_sequence.h"
#include "core/statements/agency_statements.h"
#include "recording_presenter.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using qx::Program;

namespace {

// A failed open returns from this helper only, so the test goes on and fails later on the missing
// contents.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A loopback port that refuses connections at once.
QString closedPort()
{
    // Listening on port 0 lets the system pick a free port. The server closes when it goes out of
    // scope at return, leaving a port with nothing listening, so every connect is refused.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return QString::number(server.serverPort());
}

} // namespace

class TestStartSequence : public QObject {
    Q_OBJECT

    RecordingPresenter m_boxes;
    QTemporaryDir m_home;
    // The context is rebuilt in each init from the freshly emptied home folder.
    std::unique_ptr<qx::ProgramContext> m_context;
    // One closed port is chosen for the whole run and handed out through the serverPort hook.
    QString m_port;
    // Counts how often the login window callback ran, reset in each init.
    int m_loginWindows = 0;
    QList<qx::Notice> m_told; // what the start told, in order

    // Hooks for the Agency program. serverPort returns the closed port, and installedUpdater names
    // the file that prepareFiles replaces with a downloaded "Updater".
    qx::StartHooks agencyHooks()
    {
        qx::StartHooks hooks;
        hooks.program = Program::Agency;
        hooks.installedUpdater = QStringLiteral("QXADMUpdater");
        hooks.serverPort = [this] { return m_port; };
        hooks.renewalLogin = &qx::statements::AgencyLogin;
        return hooks;
    }
    // The login window as a person who leaves it.
    bool logIn(qx::StartSequence &start, const QStringList &arguments)
    {
        // Every notice the start emits is appended to m_told, so tests can check both which
        // notices came and their order.
        QObject::connect(&start, &qx::StartSequence::notice, [this](const qx::Notice &notice) { m_told << notice; });
        return start.logIn(
            arguments,
            [this](qx::LoginController &login) {
                // Each opening of the window is counted, and the exit is asked for at once, so
                // logIn returns instead of waiting for a person.
                ++m_loginWindows;
                login.requestExit();
            },
            [](qx::LoginController &) { return false; });
    }

private slots:
    void initTestCase()
    {
        qx::setMessagePresenter(&m_boxes);
        m_port = closedPort();
    }
    void cleanupTestCase() { qx::setMessagePresenter(nullptr); }
    void init()
    {
        // Emptying and recreating home keeps files from one test out of the next. The fixed date
        // makes the log file name predictable.
        QVERIFY(QDir(m_home.path()).removeRecursively() && QDir().mkpath(m_home.path()));
        m_context = std::make_unique<qx::ProgramContext>(qx::programPaths(m_home.path(), QDate(2026, 12, 14)));
        m_boxes.shown.clear();
        m_told.clear();
        m_loginWindows = 0;
    }
    void cleanup()
    {
        // The start tells; the main opens the boxes.
        QVERIFY(m_boxes.shown.isEmpty());
    }

    // prepareFiles creates LOG, points the log at the file for the context's date, and moves the
    // downloaded "Updater" over the installed updater, so only the new contents remain.
    void filesComeFirst()
    {
        writeFile(m_home.filePath(QStringLiteral("Updater")), "new");
        writeFile(m_home.filePath(QStringLiteral("QXADMUpdater")), "old");
        qx::StartSequence start(*m_context, agencyHooks());

        start.prepareFiles();

        QVERIFY(QDir(m_home.filePath(QStringLiteral("LOG"))).exists());
        QCOMPARE(qx::logFile(), m_home.filePath(QStringLiteral("LOG/2026-12-14.log")));
        QVERIFY(!QFile::exists(m_home.filePath(QStringLiteral("Updater"))));
        QFile installed(m_home.filePath(QStringLiteral("QXADMUpdater")));
        QVERIFY(installed.open(QIODevice::ReadOnly));
        QCOMPARE(installed.readAll(), QByteArray("new"));
    }

    // The settings set the server host and connect timeout and fill the user set, and dr.dt
    // supplies the template names. The "AG001,1234" preset tries a login on the closed port,
    // reports one failure notice, then opens the window once.
    void stepsBeforeTheLoginFollowTheSettings()
    {
        writeFile(m_home.filePath(QStringLiteral("QX_env.ini")),
                  "[Server]\nHost=127.0.0.1\nConnectTimeoutMs=700\n[User]\nMuteSound=1\nMsg2=문 앞에 두세요\n");
        QVERIFY(QFile::copy(QStringLiteral(QX_DRDT_PATH), m_home.filePath(QStringLiteral("dr.dt"))));
        qx::StartSequence start(*m_context, agencyHooks());

        QVERIFY(!logIn(start, {QStringLiteral("QX_ADM"), QStringLiteral("AG001,1234")}));

        QCOMPARE(m_context->templates.slXmlName, QStringList({"SEL01", "SEL02", "QUERY"}));
        const qx::TSOCKET &server = m_context->channel.server();
        QCOMPARE(server.IP, QStringLiteral("127.0.0.1"));
        QCOMPARE(server.PORT, m_port);
        QCOMPARE(server.ConnectTimeoutMs, 700);
        QCOMPARE(m_context->userSet.MuteSound, QStringLiteral("1"));
        QCOMPARE(m_context->userSet.Msg2, QStringLiteral("문 앞에 두세요"));
        // The preset login found no server: the window opens, and leaving it ends.
        QCOMPARE(m_loginWindows, 1);
        QVERIFY(start.exitRequested());
        QVERIFY(m_context->session.user.ID.isEmpty());
        QCOMPARE(m_told, (QList<qx::Notice>{{qx::MessageKind::Information, QStringLiteral("서버접속에 실패했습니다."), {}}}));
    }

    // Each argument list lacks exactly an id and a password separated by one comma, so no preset
    // is tried and the window opens without connecting.
    void withoutPresetTheWindowOpensAtOnce_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no argument") << QStringList{QStringLiteral("QX_ADM")};
        QTest::newRow("id alone") << QStringList{QStringLiteral("QX_ADM"), QStringLiteral("AG001")};
        QTest::newRow("three parts") << QStringList{QStringLiteral("QX_ADM"), QStringLiteral("AG001,1234,x")};
    }
    void withoutPresetTheWindowOpensAtOnce()
    {
        QFETCH(QStringList, arguments);
        QVERIFY(QFile::copy(QStringLiteral(QX_DRDT_PATH), m_home.filePath(QStringLiteral("dr.dt"))));
        qx::StartSequence start(*m_context, agencyHooks());

        QVERIFY(!logIn(start, arguments));

        QCOMPARE(m_loginWindows, 1);
        QVERIFY(m_told.isEmpty()); // no connect was tried
    }

    // Without dr.dt the template list stays empty, and the first notice is MissingTemplatesText.
    void missingTemplatesAreReported()
    {
        qx::StartSequence start(*m_context, agencyHooks());

        QVERIFY(!logIn(start, {QStringLiteral("QX_ADM")}));

        QVERIFY(m_context->templates.slXmlName.isEmpty());
        QVERIFY(!m_told.isEmpty());
        QCOMPARE(m_told.first(), (qx::Notice{qx::MessageKind::Information, qx::MissingTemplatesText, {}}));
    }

    // The job holds references to the context's own requests, user and lists, compared here by
    // address.
    void theLoadGoesToTheContextsLists()
    {
        qx::StartSequence start(*m_context, agencyHooks());
        const qx::StartupLoadJob job = start.startupLoad();
        QCOMPARE(job.program, Program::Agency);
        QCOMPARE(&job.requests, static_cast<qx::Requests *>(&m_context->requests));
        QCOMPARE(&job.user, &m_context->session.user);
        QCOMPARE(&job.lists, &m_context->lists);
    }

    // A fixed seed keeps the 64 draws the same on every run. Comparing sets proves that all eight
    // ports appear and no other port does.
    void everyPortOfTheEightIsDrawn()
    {
        const QStringList ports{"19991", "19992", "19993", "19994", "19981", "19982", "19983", "19984"};
        QRandomGenerator generator(42);
        QSet<QString> drawn;
        for (int run = 0; run < 64; ++run)
            drawn << qx::pickServerPort(generator);
        QCOMPARE(drawn, QSet<QString>(ports.cbegin(), ports.cend()));
    }
};

QTEST_GUILESS_MAIN(TestStartSequence)
#include "test_start_sequence.moc"
