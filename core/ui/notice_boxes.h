#pragma once
// The boxes behind the controllers' notices and questions.
#include "core/notice.h"

namespace qx {

void presentNotice(const Notice &notice);

class BoxConfirmer final : public Confirmer {
public:
    bool confirm(MessageKind kind, const QString &question) override;
};

} // namespace qx
