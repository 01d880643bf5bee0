#pragma once
#include <QString>

namespace qx::updater {

// Starts another program and leaves it running.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    virtual bool start(const QString &program, const QString &workingDirectory) = 0;
};

class DetachedProgramStarter final : public ProgramStarter {
public:
    bool start(const QString &program, const QString &workingDirectory) override;
};

} // namespace qx::updater
