#pragma once
#include <QString>

namespace qx::updater {

// Registers a downloaded component with the system.
class ComponentRegistrar {
public:
    virtual ~ComponentRegistrar() = default;
    virtual void registerComponent(const QString &full_path) = 0;
};

// This system has no component registry: the registration is only logged,
// so that a delivered component still leaves a trace.
class LoggingComponentRegistrar final : public ComponentRegistrar {
public:
    void registerComponent(const QString &full_path) override;
};

} // namespace qx::updater
