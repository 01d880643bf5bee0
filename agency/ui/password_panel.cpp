/*
 * Builds a hidden, fixed-size password frame and shows it on demand for a page number. ask stores
 * the page, centres the frame over its parent, raises it and focuses the password box. "확인" and
 * Enter both emit confirmed with the typed text, and "닫기" clears the box and hides the frame.
 * Confirming neither hides the panel nor clears the text, so the receiver of confirmed decides
 * when to call clearAndHide.
 */
#include "password_panel.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qx::agency {

PasswordPanel::PasswordPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlPassword"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    auto *layout = new QGridLayout(this);
    auto *title = new QLabel(QStringLiteral("  비밀번호확인"), this);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    cxTextEdit1 = new QLineEdit(this);
    cxTextEdit1->setEchoMode(QLineEdit::Password);
    auto *ok = new QPushButton(QStringLiteral("확인"), this);
    auto *close = new QPushButton(QStringLiteral("닫기"), this);
    layout->addWidget(title, 0, 0, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("비밀번호"), this), 1, 0);
    layout->addWidget(cxTextEdit1, 1, 1, 1, 2);
    layout->addWidget(ok, 2, 1);
    layout->addWidget(close, 2, 2);
    // The button and Enter share one path, so they report the same text in the same way.
    connect(ok, &QPushButton::clicked, this, [this] { emit confirmed(typed()); });
    connect(cxTextEdit1, &QLineEdit::returnPressed, this, [this] { emit confirmed(typed()); });
    connect(close, &QPushButton::clicked, this, &PasswordPanel::clearAndHide);
    setFixedSize(260, 110);
    // The panel stays hidden until ask shows it.
    hide();
    // Named so that tests find them.
    cxTextEdit1->setObjectName(QStringLiteral("cxTextEdit1"));
}

void PasswordPanel::ask(int page)
{
    m_page = page;
    // Centring uses the current sizes. For a parent of 800x600 and the fixed 260x110, the panel
    // moves to (270, 245).
    if (parentWidget())
        move((parentWidget()->width() - width()) / 2, (parentWidget()->height() - height()) / 2);
    show();
    raise();
    cxTextEdit1->setFocus();
}

QString PasswordPanel::typed() const
{
    return cxTextEdit1->text();
}

void PasswordPanel::clearAndHide()
{
    cxTextEdit1->clear();
    hide();
}

} // namespace qx::agency
