/*
 * Builds the login dialog and routes its input to LoginController. The store program logs in
 * through storeOk with no field checks. The other program records what was typed, checks both
 * fields with CheckRequired, then calls logIn. Either path accepts only on success. Escape and the
 * exit button both go through reject, which asks the controller to exit. The picture drags the
 * frameless window, and the company label and link open a web page built from the deployment
 * settings.
 */
#include "login_window.h"

#include "check_required.h"
#include "core/settings.h"

#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace qx {

namespace {

constexpr int WindowWidth = 276;
constexpr int WindowHeight = 364;

QLabel *makePicture(QWidget *parent)
{
    auto *picture = new QLabel(QStringLiteral("QX"), parent);
    picture->setAlignment(Qt::AlignCenter);
    picture->setMinimumHeight(170);
    picture->setStyleSheet(QStringLiteral(
        "QLabel { color: white; font-size: 42px; font-weight: bold;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1f3b73, stop:1 #3f7fbf); }"));
    return picture;
}

// The company page: the management web server of the deployment.
QUrl companyUrl(const IniFile &ini)
{
    // The settings are loaded anew on each call, once for the link text and again each time the
    // page is opened.
    const DeploymentSettings settings = DeploymentSettings::load(ini);
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(settings.webHost);
    url.setPort(settings.webPort);
    url.setPath(QStringLiteral("/"));
    return url;
}

} // namespace

Tfrm_login::Tfrm_login(LoginController &controller, QWidget *parent)
    : QDialog(parent), m_controller(controller)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::FramelessWindowHint;
    // Only the store program's dialog stays on top.
    if (controller.program() == Program::Store)
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    setWindowTitle(QStringLiteral("사용자로그인"));
    setFixedSize(WindowWidth, WindowHeight);
    setModal(true);

    imgBack = makePicture(this);
    // The filter lets eventFilter take presses on the picture and, below, double-clicks on the
    // company label.
    imgBack->installEventFilter(this);
    edtID = new QLineEdit(this);
    edtPW = new QLineEdit(this);
    edtPW->setEchoMode(QLineEdit::Password);
    btnOK = new QPushButton(QStringLiteral("확 인"), this);
    btnExit = new QPushButton(QStringLiteral("종 료"), this);
    // With autoDefault off, Return in a line edit presses no button; Return acts only through the
    // returnPressed connections below.
    btnOK->setAutoDefault(false);
    btnExit->setAutoDefault(false);
    lbCompany = new QLabel(QStringLiteral("QX"), this);
    lbCompany->setAlignment(Qt::AlignCenter);
    lbCompany->installEventFilter(this);
    lbLink = new QLabel(this);
    lbLink->setAlignment(Qt::AlignCenter);
    lbLink->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(companyUrl(m_controller.settings()).toString()));
    lbLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The href passed by linkActivated is ignored; openCompanyPage builds the URL again.
    QObject::connect(lbLink, &QLabel::linkActivated, this, [this] { openCompanyPage(); });

    auto *fields = new QFormLayout;
    fields->addRow(m_controller.program() == Program::Store ? QStringLiteral("아이디") : QStringLiteral("사용자번호"),
                   edtID);
    fields->addRow(QStringLiteral("비밀번호"), edtPW);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(imgBack);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 0);
    body->addLayout(fields);
    body->addLayout(buttons);
    body->addWidget(lbCompany);
    body->addWidget(lbLink);
    layout->addLayout(body);

    // Return in the ID field moves focus to the password field; Return in the password field
    // submits just as OK does.
    QObject::connect(edtID, &QLineEdit::returnPressed, edtPW, [this] { edtPW->setFocus(); });
    QObject::connect(edtPW, &QLineEdit::returnPressed, this, &Tfrm_login::btnOKClick);
    QObject::connect(btnOK, &QPushButton::clicked, this, &Tfrm_login::btnOKClick);
    QObject::connect(btnExit, &QPushButton::clicked, this, &Tfrm_login::btnExitClick);
}

void Tfrm_login::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    edtID->setEnabled(true);
    edtPW->setEnabled(true);
    // Runs on every show. A preset ID from logInAgain wins over the remembered one and leaves the
    // password empty; otherwise both remembered values are filled in.
    edtID->setText(m_presetId.isEmpty() ? m_controller.rememberedId() : m_presetId);
    edtPW->setText(m_presetId.isEmpty() ? m_controller.rememberedPassword() : QString());
    edtID->setFocus();
}

void Tfrm_login::btnOKClick()
{
    const QString id = edtID->text();
    const QString password = edtPW->text();
    // The store path skips rememberTyped and the required-field checks; a failed storeOk leaves
    // the dialog open for another try.
    if (m_controller.program() == Program::Store) {
        if (m_controller.storeOk(id, password))
            accept();
        return;
    }
    // Called before the checks, so it also runs when a field then turns out to be empty.
    m_controller.rememberTyped(id, password);
    // The agency words its checks with the shared required-field check.
    if (!CheckRequired(edtID, QStringLiteral("사용자번호")) || !CheckRequired(edtPW, QStringLiteral("비밀번호")))
        return;
    if (m_controller.logIn(id, password))
        accept();
}

void Tfrm_login::btnExitClick()
{
    reject();
}

void Tfrm_login::reject()
{
    // Escape leaves the window like the exit button: without a login the
    // program must not go on, whatever an earlier attempt left in the session.
    m_controller.requestExit();
    // requestExit is called first, then the dialog closes as Rejected.
    QDialog::reject();
}

bool Tfrm_login::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == imgBack && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && windowHandle()) {
        windowHandle()->startSystemMove();
        return true;
    }
    if (watched == lbCompany && event->type() == QEvent::MouseButtonDblClick) {
        openCompanyPage();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrm_login::openCompanyPage() const
{
    QDesktopServices::openUrl(companyUrl(m_controller.settings()));
}

void showLoginWindow(LoginController &controller, QWidget *parent)
{
    Tfrm_login window(controller, parent);
    window.exec();
}

bool logInAgain(LoginController &controller, const QString &loginId, QWidget *parent)
{
    Tfrm_login window(controller, parent);
    window.presetId(loginId);
    // Accepted can come only from accept() after storeOk or logIn succeeds; Escape or the exit
    // button give Rejected.
    return window.exec() == QDialog::Accepted;
}

} // namespace qx
