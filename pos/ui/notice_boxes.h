#pragma once
// The boxes behind the point of sale's notices and questions.
#include "pos/pos_notice.h"

namespace qx::pos {

void presentNotice(const PosNotice &notice);

class BoxConfirmer final : public PosConfirmer {
public:
    bool confirm(MessageKind kind, const QString &question) override;
};

} // namespace qx::pos
