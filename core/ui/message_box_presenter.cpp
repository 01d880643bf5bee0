/*
 * Shows modal message boxes and non-modal per-topic notices with QMessageBox. present maps the
 * kind to buttons and the pressed button to mrOk or mrCancel. showNotice keeps one box per topic
 * in m_notices and reuses it while it exists; clearNotice closes the box and forgets the topic.
 */
#include "message_box_presenter.h"

#include <QApplication>
#include <QMessageBox>

namespace qx {

namespace {
QMessageBox::StandardButtons buttonsFor(MessageKind kind)
{
    const bool asks = kind == MessageKind::Question || kind == MessageKind::Warning;
    return asks ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok;
}
} // namespace

int QMessageBoxPresenter::present(MessageKind kind, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, caption, text, buttonsFor(kind), QApplication::activeWindow());
    // Any result other than Ok gives mrCancel.
    return box.exec() == QMessageBox::Ok ? mrOk : mrCancel;
}

QMessageBoxPresenter::~QMessageBoxPresenter()
{
    for (const QPointer<QMessageBox> &box : std::as_const(m_notices))
        delete box.data();
}

void QMessageBoxPresenter::showNotice(const QString &topic, const QString &text)
{
    QPointer<QMessageBox> &box = m_notices[topic];
    // Once a box closed with WA_DeleteOnClose is deleted, the QPointer becomes null, so a notice
    // the user closed is created again on the next call.
    if (!box) {
        box = new QMessageBox(QMessageBox::NoIcon, MessageCaption, text, QMessageBox::Ok, QApplication::activeWindow());
        box->setWindowModality(Qt::NonModal);
        box->setAttribute(Qt::WA_DeleteOnClose);
    }
    box->setText(text);
    box->show();
}

void QMessageBoxPresenter::clearNotice(const QString &topic)
{
    if (QPointer<QMessageBox> box = m_notices.take(topic))
        box->close();
}

} // namespace qx
