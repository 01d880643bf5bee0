#pragma once

namespace qx::updater {

// The short waits of the update run; tests record them instead of waiting.
class Pauser {
public:
    virtual ~Pauser() = default;
    virtual void pause(int ms) = 0;
};

// Waits while letting window and network events run.
class EventLoopPauser final : public Pauser {
public:
    void pause(int ms) override;
};

} // namespace qx::updater
