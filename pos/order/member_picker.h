#pragma once
// The customer picker as the order window needs it: a chosen customer and
// the points to redeem on this order, or nothing when the user backs out.
#include "pos/room/pos_main_controller.h"

#include <optional>

namespace qx::pos {

struct MemberChoice {
    Customer customer;
    qint64 redeemPoints = 0;
};

class MemberPicker {
public:
    virtual ~MemberPicker() = default;
    virtual std::optional<MemberChoice> pick() = 0;
};

} // namespace qx::pos
