/*
 * Builds the scratch setting an updater test runs in. manifestXml and sha256Of make the manifest
 * to serve and the file hashes to put in it. UpdaterRig makes a program directory under a
 * temporary root, writes and reads files there with chosen times, and reads the log. controller()
 * builds a new UpdaterController on each call from the rig's recording doubles, its trust setting
 * and its network manager, and the rig keeps every one alive. run() serves the manifest first and
 * only then runs an update on a fresh controller.
 */
#include "updater_rig.h"

#include "core/log.h"
#include "core/paths.h"
#include "updater/update_manifest.h"
#include "updater/update_rules.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QByteArray manifestXml(const QList<ManifestEntry> &entries, int filecnt, const std::optional<ManifestStamp> &stamp)
{
    // Element names differ on purpose: only positions count.
    const QString released = stamp ? QStringLiteral(" release=\"%1\" expires=\"%2\"").arg(stamp->release).arg(stamp->expires)
                                   : QString();
    // A negative filecnt takes the entry count, so three entries with the default -1 give
    // filecnt="3"; any other value lets a test serve a count that disagrees with the entries.
    // Without a stamp no release or expires attribute is written.
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<files filecnt=\"%1\"%2>\n")
                      .arg(filecnt < 0 ? entries.size() : filecnt)
                      .arg(released);
    for (const ManifestEntry &e : entries) {
        // Source and destination are HTML-escaped so names holding & or < keep the XML well
        // formed; the time is inserted as given.
        xml += QStringLiteral("  <file><a>%1</a><b>%2</b><c>%3</c>").arg(e.src.toHtmlEscaped(), e.dest.toHtmlEscaped(), e.time);
        // An empty hash drops the whole <d> element rather than writing an empty one.
        if (!e.sha256.isEmpty())
            xml += QStringLiteral("<d>%1</d>").arg(e.sha256);
        xml += QStringLiteral("</file>\n");
    }
    return (xml + QStringLiteral("</files>\n")).toUtf8();
}

QString sha256Of(const QByteArray &data)
{
    // Lowercase hex of the digest, 64 characters long.
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

UpdaterRig::UpdaterRig()
    : baseUrl(server.baseUrl())
{
    // The directory must exist before the program paths for it and today's date are prepared.
    QDir().mkpath(programDirectory());
    qx::preparePaths(qx::programPaths(programDirectory(), QDate::currentDate()));
}

void UpdaterRig::writeFile(const QString &name, const QByteArray &content, const QDateTime &time)
{
    // Parent directories are created first, so a name such as "sub/x.dat" works.
    QDir().mkpath(QFileInfo(path(name)).absolutePath());
    QFile file(path(name));
    // Truncate replaces any earlier content of the file.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
    file.flush();
    // The time is set after writing and flushing, because a later write would move the
    // modification time again.
    file.setFileTime(time, QFileDevice::FileModificationTime);
}

QByteArray UpdaterRig::readFile(const QString &name) const
{
    QFile file(path(name));
    // A missing file and an empty file both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString UpdaterRig::fileTime(const QString &name) const
{
    const QFileInfo info(path(name));
    // Formatted with the updater's own FileTimeFormat, so a test can compare it directly with a
    // manifest time string.
    return info.exists() ? info.lastModified().toString(qx::updater::FileTimeFormat) : QString();
}

QString UpdaterRig::logText() const
{
    QFile file(qx::logFile());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

qx::updater::UpdaterController &UpdaterRig::controller(qx::updater::UpdaterView &shownOn, qx::updater::InstanceLock &lock)
{
    // Each call appends a new controller; holding them as unique_ptr keeps the returned reference
    // valid when the vector grows.
    m_controllers.push_back(std::make_unique<qx::updater::UpdaterController>(
        programDirectory(), baseUrl, qx::updater::UpdaterParts{shownOn, starter, lock, registrar, pauser, m_network},
        trust));
    return *m_controllers.back();
}

qx::updater::UpdaterController &UpdaterRig::run(const QByteArray &manifest)
{
    // The manifest must be served before the controller runs, since runUpdate() fetches it.
    server.serve(qx::updater::ManifestName, manifest);
    qx::updater::UpdaterController &updater = controller();
    updater.runUpdate();
    return updater;
}
