/*
 * Turns manifest XML into entries by position rather than by element name. The root's filecnt
 * attribute sets how many leading child elements are read, each one through readEntry. readEntry
 * builds the source URL, validates the file time and maps the destination into the program
 * directory. The release and expiry attributes are read before any entry and are kept even when
 * reading stops with an error.
 */
#include "update_manifest.h"
#include "update_rules.h"

#include <QDateTime>

#include <pugixml.hpp>

namespace qx::updater {

namespace {

QList<pugi::xml_node> childElements(const pugi::xml_node &parent)
{
    QList<pugi::xml_node> elements;
    // Only element nodes count, so text and comments between entries do not shift positions.
    for (pugi::xml_node child : parent.children())
        if (child.type() == pugi::node_element)
            elements << child;
    return elements;
}

QString textOf(const pugi::xml_node &element)
{
    return QString::fromUtf8(element.child_value());
}

// Fills `entry` from the element or says why it cannot.
QString readEntry(const pugi::xml_node &element, const QString &baseUrl, const QString &programDirectory,
                  TUpdateInfos &entry)
{
    const QList<pugi::xml_node> fields = childElements(element);
    if (fields.size() < 3)
        return QStringLiteral("has %1 fields, needs 3").arg(fields.size());
    entry.src_path = baseUrl + textOf(fields[0]);
    entry.dest_path = textOf(fields[1]);
    entry.file_time = textOf(fields[2]);
    if (!QDateTime::fromString(entry.file_time, FileTimeFormat).isValid())
        return QStringLiteral("file_time \"%1\" is not a date and time").arg(entry.file_time);
    // An escaping destination leaves full_path empty rather than failing the entry, so
    // processEntry can skip it and go on.
    entry.full_path = destinationInside(programDirectory, entry.dest_path).value_or(QString());
    if (fields.size() > 3)
        entry.sha256 = textOf(fields[3]);
    return {};
}

} // namespace

UpdateManifest parseManifest(const QByteArray &xml, const QString &baseUrl, const QString &programDirectory)
{
    UpdateManifest manifest;
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(xml.constData(), size_t(xml.size()));
    if (!parsed) {
        manifest.error = QStringLiteral("not XML: ") + QString::fromUtf8(parsed.description());
        return manifest;
    }
    const pugi::xml_node root = document.document_element();
    bool hasRelease = false;
    // A missing attribute reads as empty text, which fails the number conversion and leaves
    // release unset.
    const qint64 release = QString::fromUtf8(root.attribute("release").value()).toLongLong(&hasRelease);
    if (hasRelease)
        manifest.release = release;
    manifest.expires = QDateTime::fromString(QString::fromUtf8(root.attribute("expires").value()), Qt::ISODate);
    bool isNumber = false;
    const int filecnt = QString::fromUtf8(root.attribute("filecnt").value()).toInt(&isNumber);
    if (!isNumber) {
        manifest.error = QStringLiteral("filecnt \"%1\" is not a number").arg(QString::fromUtf8(root.attribute("filecnt").value()));
        return manifest;
    }
    const QList<pugi::xml_node> elements = childElements(root);
    // A negative or zero filecnt reads no entries and sets no error, and elements past filecnt are
    // ignored. With filecnt 3 and two elements, entries 0 and 1 are kept and the error says entry
    // 2 of 3 is missing.
    for (int i = 0; i < filecnt; ++i) {
        if (i >= elements.size()) {
            manifest.error = QStringLiteral("entry %1 of %2 is missing").arg(i).arg(filecnt);
            return manifest;
        }
        TUpdateInfos entry;
        const QString problem = readEntry(elements[i], baseUrl, programDirectory, entry);
        if (!problem.isEmpty()) {
            manifest.error = QStringLiteral("entry %1 %2").arg(i).arg(problem);
            return manifest;
        }
        manifest.entries << entry;
    }
    return manifest;
}

} // namespace qx::updater
