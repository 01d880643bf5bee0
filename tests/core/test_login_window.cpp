// The login and start-up load windows on the offscreen platform, logging in
// against the real middleware.
#include "core/message_box.h"
#include "core/program_context.h"
#include "core/ui/initialization_window.h"
#include "core/ui/login_window.h"
#include "core/ui/notice_boxes.h"
#include "live_middleware.h"
#include "recording_presenter.h"
#include "run_log.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// As the mains wire it: the login's notices open boxes.
void presentNotices(qx::LoginController &controller)
{
    QObject::connect(&controller, &qx::NoticeSource::notice, &qx::presentNotice);
}

} // namespace

using qx::Program;

class TestLoginWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    RecordingPresenter m_boxes;
    qx::ProgramContext m_context{qx::ProgramPaths{}};
    std::unique_ptr<LiveMiddleware> m_live;
    std::unique_ptr<qx::IniFile> m_settings;

    // Binds the job to the context's requests, user and lists, so a load writes into m_context.
    qx::StartupLoadJob startupLoad(Program program)
    {
        return {program, m_context.requests, m_context.session.user, m_context.lists};
    }

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void windowShape_data();
    void windowShape();
    void showsRememberedValues();
    void enterMovesToPasswordThenLogsIn();
    void wrongPasswordKeepsTheWindowOpen();
    void requiredFields_data();
    void requiredFields();
    void escapeMeansExit();
    void startupLoginRunsTheWindowUntilItCloses_data();
    void startupLoginRunsTheWindowUntilItCloses();

    void initializationWindowShape();
    void doubleClickTogglesTheDetailPanel();
    void initializationLoadsAndCloses();
    void initializationErrorShowsAbnormalEnd();
};

void TestLoginWindow::initTestCase()
{
    QVERIFY(m_home.isValid());
    logInto(m_home.path());
    qx::setMessagePresenter(&m_boxes);
    LiveMiddleware::Options options;
    // A session whose province has no address view.
    options.probes = {QStringLiteral("SELECT ADDR04 FROM VW_ZIPCODE_NOWHERE GROUP BY ADDR04")};
    QX_START_LIVE_MIDDLEWARE(m_live, options);
    m_live->attachClient(m_context);
    QString error;
    // Rows for the later tests: agency AG001 with password 1234, store store1 with password pw1
    // under that agency, and one common code row.
    QVERIFY2(m_live->insert("C_ENTERPRISE", {{"COMID", "AG001"}, {"PASSWD", "1234"}, {"CTYPE", "3"},
                                             {"CATE", "SOLE1"}, {"COMNAME", "강남대리점"}, {"CSTATE", "0403"},
                                             {"PRICE", 50000}},
                            &error),
             qPrintable(error));
    QVERIFY2(m_live->insert("C_COMPANY", {{"COMID", "store1"}, {"PASSWD", "pw1"}, {"CATE", "AG001"},
                                          {"COMNAME", "역삼치킨"}, {"COMADDR", "서울특별시 강남구 역삼동 1"},
                                          {"EDATE", "2999-12-31"}, {"CSTATE", "0403"}},
                            &error),
             qPrintable(error));
    // This single row is the one section that initializationLoadsAndCloses expects after the
    // agency's start-up load.
    QVERIFY2(m_live->insert("COMMONCODE", {{"SYSTYPE", "05"}, {"SYSCODE", "01"}, {"SYSNAME", "음식"}}, &error),
             qPrintable(error));
}

void TestLoginWindow::init()
{
    m_context.session = {};
    m_context.lists = {};
    m_boxes.shown.clear();
    m_context.channel.SockDisconnect();
    // Removing the file keeps remembered id and password from carrying over between cases.
    QFile::remove(m_home.filePath("login.ini"));
    m_settings = std::make_unique<qx::IniFile>(m_home.filePath("login.ini"));
}

void TestLoginWindow::cleanupTestCase()
{
    m_live.reset();
    qx::setMessagePresenter(nullptr);
}

void TestLoginWindow::windowShape_data()
{
    QTest::addColumn<bool>("store");
    QTest::newRow("store, on top") << true;
    QTest::newRow("agency") << false;
}

void TestLoginWindow::windowShape()
{
    QFETCH(bool, store);
    // The empty second argument gives no callbacks; tests that count calls pass their own.
    qx::LoginController controller(store ? Program::Store : Program::Agency, {}, *m_settings, m_context.login());
    presentNotices(controller);
    qx::Tfrm_login window(controller);

    QCOMPARE(window.size(), QSize(276, 364));
    QCOMPARE(window.windowTitle(), "사용자로그인");
    QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    // Only the store's window stays on top; the agency's does not.
    QCOMPARE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint), store);
    QCOMPARE(window.passwordEdit()->echoMode(), QLineEdit::Password);
    QCOMPARE(window.okButton()->text(), "확 인");
    QCOMPARE(window.exitButton()->text(), "종 료");
}

void TestLoginWindow::showsRememberedValues()
{
    qx::LoginController controller(Program::Store, {}, *m_settings, m_context.login());
    presentNotices(controller);
    controller.rememberTyped("store1", "pw");
    qx::Tfrm_login window(controller);
    // Shows that the remembered values replace whatever was typed before show.
    window.idEdit()->setText("leftover");

    window.show();

    QCOMPARE(window.idEdit()->text(), "store1");
    QCOMPARE(window.passwordEdit()->text(), "pw");
    QVERIFY(window.idEdit()->isEnabled());
}

void TestLoginWindow::enterMovesToPasswordThenLogsIn()
{
    int operatingStateLoads = 0;
    // The first callback counts how often the login asks for the operating state; a successful
    // store login asks once.
    qx::LoginController controller(Program::Store, {[&] { ++operatingStateLoads; }, {}}, *m_settings, m_context.login());
    presentNotices(controller);
    qx::Tfrm_login window(controller);
    window.show();
    // Key clicks need a focusable window, so the test waits for it to be exposed and empties the
    // fields that show filled in.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.idEdit()->clear();
    window.passwordEdit()->clear();
    window.idEdit()->setFocus();

    QTest::keyClicks(window.idEdit(), "store1");
    // Return in the id field only moves focus and keeps the window open; Return in the password
    // field submits.
    QTest::keyClick(window.idEdit(), Qt::Key_Return);
    QVERIFY(window.passwordEdit()->hasFocus());
    QVERIFY(window.isVisible());
    QTest::keyClicks(window.passwordEdit(), "pw1");
    QTest::keyClick(window.passwordEdit(), Qt::Key_Return);

    // On failure, the message prints the first box's text, which is the login's complaint.
    QVERIFY2(m_boxes.shown.isEmpty(), m_boxes.shown.isEmpty() ? "" : qPrintable(m_boxes.shown.first().text));
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QVERIFY(!window.isVisible());
    QCOMPARE(m_context.session.user.StoreName, "역삼치킨");
    QCOMPARE(operatingStateLoads, 1);
    QVERIFY(!controller.exitRequested());
    QCOMPARE(controller.rememberedId(), "store1");
    QCOMPARE(controller.rememberedPassword(), "pw1");
}

void TestLoginWindow::wrongPasswordKeepsTheWindowOpen()
{
    qx::LoginController controller(Program::Agency, {}, *m_settings, m_context.login());
    presentNotices(controller);
    qx::Tfrm_login window(controller);
    window.show();
    window.idEdit()->setText("AG001");
    window.passwordEdit()->setText("0000");

    // A wrong password opens one box and keeps the window open, so a second try from the same
    // window can still succeed.
    QTest::mouseClick(window.okButton(), Qt::LeftButton);

    QVERIFY(window.isVisible());
    QCOMPARE(m_boxes.shown.size(), 1);
    QCOMPARE(m_boxes.shown.first().text, "사용자 정보가 잘못되었습니다\n아이디와 비밀번호를 확인하세요");

    window.passwordEdit()->setText("1234");
    QTest::mouseClick(window.okButton(), Qt::LeftButton);
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(m_context.session.adminId, "AG001");
}

void TestLoginWindow::requiredFields_data()
{
    QTest::addColumn<bool>("store");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    // Blank text such as " " or "  " counts as empty. The store and agency programs word the
    // required-field message differently.
    QTest::newRow("store, empty ID") << true << " " << "pw1" << "아이디를 입력하세요";
    QTest::newRow("store, empty password") << true << "store1" << "  " << "비밀번호를 입력하세요";
    QTest::newRow("agency, empty ID") << false << " " << "1234" << "사용자번호 는(은)필수 입력항목입니다";
    QTest::newRow("agency, empty password") << false << "AG001" << "" << "비밀번호 는(은)필수 입력항목입니다";
}

void TestLoginWindow::requiredFields()
{
    QFETCH(bool, store);
    QFETCH(QString, id);
    QFETCH(QString, password);
    QFETCH(QString, message);
    qx::LoginController controller(store ? Program::Store : Program::Agency, {}, *m_settings, m_context.login());
    presentNotices(controller);
    qx::Tfrm_login window(controller);
    window.show();
    window.idEdit()->setText(id);
    window.passwordEdit()->setText(password);

    QTest::mouseClick(window.okButton(), Qt::LeftButton);

    QVERIFY(window.isVisible());
    QCOMPARE(m_boxes.shown.size(), 1);
    QCOMPARE(m_boxes.shown.first().text, message);
    QCOMPARE(m_boxes.shown.first().kind, qx::MessageKind::Information);
    // The check happens before any connection, so no session is opened and the user id stays
    // empty.
    QVERIFY(!m_context.channel.Sessioned());
    // The typed values were remembered before the check.
    QCOMPARE(controller.rememberedId(), id);
    QCOMPARE(controller.rememberedPassword(), password);
    QVERIFY(m_context.session.user.ID.isEmpty());
}

void TestLoginWindow::escapeMeansExit()
{
    qx::LoginController controller(Program::Store, {}, *m_settings, m_context.login());
    presentNotices(controller);
    qx::Tfrm_login window(controller);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Escape rejects the dialog and marks it as an exit request, not just a cancelled login.
    QTest::keyClick(&window, Qt::Key_Escape);

    QCOMPARE(window.result(), int(QDialog::Rejected));
    QVERIFY(controller.exitRequested());
}

void TestLoginWindow::startupLoginRunsTheWindowUntilItCloses_data()
{
    QTest::addColumn<bool>("pressExit");
    QTest::newRow("logged in") << false;
    QTest::newRow("exit") << true;
}

void TestLoginWindow::startupLoginRunsTheWindowUntilItCloses()
{
    QFETCH(bool, pressExit);
    qx::LoginController controller(Program::Agency, {}, *m_settings, m_context.login());
    presentNotices(controller);
    bool windowSeen = false;
    // The user, once the modal window is up.
    QTimer::singleShot(0, [&] {
        auto *window = qobject_cast<qx::Tfrm_login *>(QApplication::activeModalWidget());
        if (!window)
            return;
        windowSeen = true;
        window->idEdit()->setText("AG001");
        window->passwordEdit()->setText("1234");
        (pressExit ? window->exitButton() : window->okButton())->click();
    });
    // Only reached when the window was not found: never leave the test hanging.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (auto *window = QApplication::activeModalWidget())
            window->close();
    });
    // Ten seconds after start, any modal window still open is closed, so func_Login returns even
    // if the zero timer missed the window.
    guard.start(10000);

    // func_Login returns true to go on after a successful login, and false when the user pressed
    // exit.
    const bool goesOn = controller.func_Login([&controller] { qx::showLoginWindow(controller); });

    QVERIFY(windowSeen);
    QCOMPARE(goesOn, !pressExit);
    // Pressing exit leaves no admin id; a login with AG001 sets it.
    QCOMPARE(m_context.session.adminId, pressExit ? QString() : QStringLiteral("AG001"));
}

void TestLoginWindow::initializationWindowShape()
{
    qx::Tfrm_Initialization window(startupLoad(Program::Store), {});

    // The detail panel is hidden at first, and the window is 100 high.
    QCOMPARE(window.size(), QSize(409, 100));
    QCOMPARE(window.windowTitle(), "초기화");
    QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(window.startTimer().interval(), 1000);
    QVERIFY(window.startTimer().isSingleShot());
    window.startTimer().stop(); // the store's load would run in whichever session an earlier case left
}

void TestLoginWindow::doubleClickTogglesTheDetailPanel()
{
    qx::Tfrm_Initialization window(startupLoad(Program::Agency), {});
    window.show();
    QVERIFY(!window.detailVisible());

    QTest::mouseDClick(&window, Qt::LeftButton);
    // A double click grows the window to 500 and shows the details; a second one shrinks it back
    // to 100.
    QCOMPARE(window.height(), 500);
    QVERIFY(window.detailVisible());

    QTest::mouseDClick(&window, Qt::LeftButton);
    QCOMPARE(window.height(), 100);
    QVERIFY(!window.detailVisible());
}

void TestLoginWindow::initializationLoadsAndCloses()
{
    QVERIFY(m_context.channel.SockConnect(qx::TIMEOUT_CONNECT_MS));
    m_context.session.user.ID = "AG001";
    // The start-up load needs a middleware session for the user id set just above.
    m_live->signIn(true, m_context.session.user.ID);
    qx::Tfrm_Initialization window(startupLoad(Program::Agency), {});
    window.show();
    // Showing the window starts the one-second timer. The test then calls its slot directly
    // instead of waiting.
    QVERIFY(window.startTimer().isActive());

    window.tmr_StartTimer();

    QVERIFY(window.loadSucceeded());
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QVERIFY(!window.isVisible());
    QVERIFY(m_boxes.shown.isEmpty());
    // The one section comes from the COMMONCODE row that initTestCase inserted.
    QCOMPARE(m_context.lists.sections.size(), 1);
    QCOMPARE(m_context.lists.sections.first().name, "음식");
    QCOMPARE(m_context.lists.sections.first().code, "01");
    QVERIFY(!window.detailMemo()->toPlainText().isEmpty());
}

void TestLoginWindow::initializationErrorShowsAbnormalEnd()
{
    QVERIFY(m_context.channel.SockConnect(qx::TIMEOUT_CONNECT_MS));
    m_context.session.user.ID = "store1";
    m_live->signIn(false, m_context.session.user.ID); // the store's loads run in the store's session
    // "NOWHERE" leads the load to the view named in initTestCase's probe, which has no address
    // view.
    m_context.session.user.AreaCode2 = "NOWHERE"; // no address view: the server answers with an error
    qx::Tfrm_Initialization window(startupLoad(Program::Store), {});
    window.show();

    window.tmr_StartTimer();

    QVERIFY(!window.loadSucceeded());
    QVERIFY(!window.isVisible());
    // The failure gives two boxes: an error box first and, last, the notice of an abnormal end
    // that asks for a restart.
    QCOMPARE(m_boxes.shown.size(), 2);
    QCOMPARE(m_boxes.shown.first().kind, qx::MessageKind::Error);
    QCOMPARE(m_boxes.shown.last().text, "비정상 적으로 처리 되었습니다\r\n재실행 해주세요");
}

// The login and load windows are widgets, so this test needs a full application object.
QTEST_MAIN(TestLoginWindow)
#include "test_login_window.moc"
