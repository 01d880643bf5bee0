/*
 * Declares an interface that launches another program with its arguments in a working directory,
 * and a final implementation that starts it detached, so callers can put a different starter in
 * its place.
 */
#pragma once
#include <QString>
#include <QStringList>

namespace qx {

// Starts another program and leaves it running.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    virtual bool start(const QString &program, const QStringList &arguments, const QString &workingDirectory) = 0;
};

class DetachedProgramStarter final : public ProgramStarter {
public:
    bool start(const QString &program, const QStringList &arguments, const QString &workingDirectory) override;
};

} // namespace qx
