/*
 * Builds a plain main window whose centre is a read-only text pane holding the session summary and
 * whose status bar carries a login-name label; the two getters read back what those widgets show.
 */
#include "main_frame.h"

#include "agency/startup.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>

namespace qx {

Tfrm_Main::Tfrm_Main(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("QX ADM"));
    memoSession = new QPlainTextEdit(this);
    memoSession->setReadOnly(true);
    setCentralWidget(memoSession);
    sp_LoginName = new QLabel(this);
    statusBar()->addWidget(sp_LoginName);
}

void Tfrm_Main::showLoginName(const QString &text)
{
    sp_LoginName->setText(text);
}

void Tfrm_Main::showSession()
{
    // Each string from agencySessionSummary() becomes one line of the pane.
    memoSession->setPlainText(agencySessionSummary().join(QLatin1Char('\n')));
}

QString Tfrm_Main::loginNameText() const
{
    return sp_LoginName->text();
}

QString Tfrm_Main::sessionText() const
{
    return memoSession->toPlainText();
}

} // namespace qx
