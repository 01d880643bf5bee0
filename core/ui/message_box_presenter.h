#pragma once
#include "core/message_box.h"

namespace qx {

// The real message boxes: modal, without an icon, placed by the system.
class QMessageBoxPresenter final : public MessagePresenter {
public:
    int present(MessageKind kind, const QString &caption, const QString &text) override;
};

} // namespace qx
