#pragma once
#include <QMainWindow>

class QLabel;
class QPlainTextEdit;

namespace qx {

// The agency program's frame for now: caption "QX ADM", the login-name
// status pane and a summary of the session. The order board comes later.
class Tfrm_Main : public QMainWindow {
    Q_OBJECT
public:
    explicit Tfrm_Main(QWidget *parent = nullptr);

    // The login-name status pane ("대리점명 : " + agency name).
    void showLoginName(const QString &text);
    // Lists the session after the login and the start-up load.
    void showSession();

    QString loginNameText() const;
    QString sessionText() const;

private:
    QLabel *sp_LoginName;
    QPlainTextEdit *memoSession;
};

} // namespace qx
