#pragma once
// The benchmarks measure loads and refreshes; nothing they run asks, and a
// question that came up anyway would be declined rather than wait for a person.
#include "core/notice.h"

class NoQuestions final : public qx::Confirmer {
public:
    bool confirm(qx::MessageKind, const QString &) override { return false; }
};
