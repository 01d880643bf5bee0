#pragma once
#include "core/box_close_timer.h"

namespace qx {

// Looks among this program's own top-level windows; windows of other
// programs are out of reach of a portable toolkit.
class TopLevelWindowCloser final : public WindowCloser {
public:
    bool closeTopLevelWindow(const QString &title) override;
    bool closeMessageBox(const QString &caption) override;
};

} // namespace qx
