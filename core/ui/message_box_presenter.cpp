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
    return box.exec() == QMessageBox::Ok ? mrOk : mrCancel;
}

} // namespace qx
