#pragma once
#include "core/notice.h"

// The benchmarks ask nobody: every question is declined.
class NoConfirmer : public qx::Confirmer {
public:
    bool confirm(qx::MessageKind, const QString &) override { return false; }
};
