#pragma once
#include "core/login.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qx {

// The login dialog of both programs: borderless, 276 × 364, caption
// "사용자로그인", dragged by its picture; the store's stays on top. A thin
// view over LoginController: it closes with OK (accepted) only when a login
// closes it; leaving it any other way marks the exit (Tag 99).
class Tfrm_login : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_login(LoginController &controller, QWidget *parent = nullptr);

    QLineEdit *idEdit() const { return edtID; }
    QLineEdit *passwordEdit() const { return edtPW; }
    QPushButton *okButton() const { return btnOK; }
    QPushButton *exitButton() const { return btnExit; }

    // Opens with this ID and an empty password instead of the remembered ones.
    void presetId(const QString &id) { m_presetId = id; }

    void btnOKClick();
    void btnExitClick();

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openCompanyPage() const;

    LoginController &m_controller;
    QString m_presetId;
    QLabel *imgBack;
    QLabel *lbCompany;
    QLabel *lbLink;
    QLineEdit *edtID;
    QLineEdit *edtPW;
    QPushButton *btnOK;
    QPushButton *btnExit;
};

// The login window shown modally over the controller, for the start-up
// login (StartSequence::logIn).
void showLoginWindow(LoginController &controller, QWidget *parent = nullptr);

// When the session could not renew itself: the login window with the
// session's ID filled in. True when the person logged in again; leaving the
// window leaves the program running without a session.
bool logInAgain(LoginController &controller, const QString &loginId, QWidget *parent = nullptr);

} // namespace qx
