/*
 * Serves an update folder. resolve maps a request path to a regular file under the folder's real
 * path, or refuses it. manifest lists every servable file, in path order, with its time and
 * SHA-256. servedManifest prefers a manifest stored in the folder over a generated one. Digests
 * are cached per absolute path and reused while size and modification time match, with a mutex
 * guarding the cache.
 */
#include "servers/web/update_area.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QXmlStreamWriter>
#include <algorithm>

namespace qx::web {

namespace {

constexpr int kKoreaUtcOffsetSeconds = 9 * 3600; // no daylight saving time

// True when any segment starts with a dot, e.g. "a/.cache/x".
bool isHidden(const QString &relative)
{
    const QStringList parts = relative.split(QLatin1Char('/'));
    return std::any_of(parts.begin(), parts.end(), [](const QString &p) { return p.startsWith(QLatin1Char('.')); });
}

// Rejects empty paths, backslashes, NUL, and any empty, "." or ".." segment; this also covers
// leading, trailing or doubled slashes.
bool safeSegments(const QString &relative)
{
    if (relative.isEmpty() || relative.contains(QLatin1Char('\\')) || relative.contains(QChar(0)))
        return false;
    const QStringList parts = relative.split(QLatin1Char('/'));
    return std::none_of(parts.begin(), parts.end(), [](const QString &p) {
        return p.isEmpty() || p == QLatin1String(".") || p == QLatin1String("..");
    });
}

} // namespace

QString manifestTime(const QDateTime &fileTime)
{
    return fileTime.toOffsetFromUtc(kKoreaUtcOffsetSeconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

UpdateArea::UpdateArea(QString folder) : m_folder(std::move(folder)) {}

UpdateArea::Lookup UpdateArea::resolve(const QString &relative) const
{
    // The textual checks come first, so unsafe paths are refused without touching the disk.
    if (!safeSegments(relative) || isHidden(relative))
        return {Found::Refused, {}, 0};
    // A missing folder has no canonical path and answers Missing.
    const QString root = QFileInfo(m_folder).canonicalFilePath();
    if (root.isEmpty())
        return {};
    const QFileInfo info(root + QLatin1Char('/') + relative);
    // A link inside the folder may still point elsewhere: compare real paths.
    const QString real = info.canonicalFilePath();
    if (real.isEmpty())
        return {};
    // The trailing slash keeps a sibling such as "update2" from passing as inside "update"; a path
    // resolving to the root itself is refused too.
    if (!real.startsWith(root + QLatin1Char('/')))
        return {Found::Refused, {}, 0};
    // Directories inside the folder resolve to Missing.
    if (!info.isFile())
        return {};
    return {Found::File, real, info.size()};
}

QString UpdateArea::sha256Of(const QString &absolutePath, qint64 size, const QDateTime &modified) const
{
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_digests.constFind(absolutePath);
        if (it != m_digests.cend() && it->size == size && it->modified == modified)
            return it->hex;
    }
    QFile file(absolutePath);
    // An unreadable file yields an empty digest, which is not cached.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    const QString hex = QString::fromLatin1(hash.result().toHex());
    // The lock is not held while hashing, so concurrent calls may hash the same file, and the
    // later insert wins.
    QMutexLocker lock(&m_mutex);
    m_digests.insert(absolutePath, {size, modified, hex});
    return hex;
}

QByteArray UpdateArea::servedManifest() const
{
    const Lookup signedManifest = resolve(QLatin1String(kManifestName));
    QFile file(signedManifest.absolutePath);
    // A stored manifest is sent byte for byte; without one, a manifest is generated with no
    // release attributes.
    if (signedManifest.found == Found::File && file.open(QIODevice::ReadOnly))
        return file.readAll();
    return manifest();
}

QString expiryText(const QDateTime &expires)
{
    return expires.toUTC().toString(Qt::ISODate);
}

QByteArray UpdateArea::manifest(const std::optional<ManifestRelease> &release) const
{
    struct Entry {
        QString relative;
        QFileInfo info;
    };
    QList<Entry> entries;
    // Absolute on both sides: QDir gives relative paths back unchanged.
    const QDir root(QFileInfo(m_folder).absoluteFilePath());
    QDirIterator it(root.path(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString relative = root.relativeFilePath(it.filePath());
        // Passing each path through resolve drops links that lead outside the folder, and the
        // manifest never lists itself or its signature.
        if (relative == QLatin1String(kManifestName) || relative == QLatin1String(kSignatureName) || isHidden(relative)
            || resolve(relative).found != Found::File)
            continue;
        entries.append({relative, it.fileInfo()});
    }
    // Sorting by relative path makes the output independent of directory order.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.relative < b.relative; });

    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("update"));
    // filecnt counts only the entries that passed the filters above.
    xml.writeAttribute(QStringLiteral("filecnt"), QString::number(entries.size()));
    if (release) {
        xml.writeAttribute(QLatin1String(kReleaseAttribute), QString::number(release->number));
        xml.writeAttribute(QLatin1String(kExpiresAttribute), expiryText(release->expires));
    }
    for (const Entry &e : entries) {
        const QDateTime modified = e.info.lastModified();
        xml.writeStartElement(QStringLiteral("file"));
        xml.writeTextElement(QStringLiteral("src_path"), e.relative);
        xml.writeTextElement(QStringLiteral("dest_path"), e.relative);
        xml.writeTextElement(QStringLiteral("file_time"), manifestTime(modified));
        xml.writeTextElement(QStringLiteral("sha256"), sha256Of(e.info.absoluteFilePath(), e.info.size(), modified));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

} // namespace qx::web
