#pragma once
#include <QFrame>

class QLineEdit;

namespace qx::agency {

// The hidden panel "  비밀번호확인" in front of the locked menu entries. It
// remembers the asked page; "확인" (or Enter) reports the typed text, "닫기"
// clears and hides.
class PasswordPanel : public QFrame {
    Q_OBJECT
public:
    explicit PasswordPanel(QWidget *parent);
    // Centred in the parent, in front, focus in the text box.
    void ask(int page);
    int askedPage() const { return m_page; }
    QString typed() const;
    void clearAndHide();

signals:
    void confirmed(const QString &typed);

private:
    QLineEdit *cxTextEdit1;

    int m_page = 0;
};

} // namespace qx::agency
