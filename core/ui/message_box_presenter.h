#pragma once
#include "core/message_box.h"

#include <QHash>
#include <QPointer>

class QMessageBox;

namespace qx {

// The real message boxes: modal, without an icon, placed by the system.
// Notices are boxes too, but not modal: one per topic, its text replaced
// while it stands, closed when the topic is well again.
class QMessageBoxPresenter final : public MessagePresenter {
public:
    ~QMessageBoxPresenter() override;
    int present(MessageKind kind, const QString &caption, const QString &text) override;
    void showNotice(const QString &topic, const QString &text) override;
    void clearNotice(const QString &topic) override;

private:
    QHash<QString, QPointer<QMessageBox>> m_notices;
};

} // namespace qx
