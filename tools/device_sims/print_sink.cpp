/*
 * Collects printer bytes in m_pending and, for each document that readDocuments splits out of
 * them, keeps it, writes it as text and PNG files when a folder was given, and emits printed. The
 * pending bytes are handed back to readDocuments together with the output pointer, so any tail
 * after the last complete document stays for the next feed.
 */
#include "print_sink.h"

#include <QDir>
#include <QFile>

namespace qx::tools {

using pos::readDocuments;

PrintSink::PrintSink(QString folder, QString prefix, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_prefix(std::move(prefix))
{
    if (!m_folder.isEmpty())
        QDir().mkpath(m_folder);
}

void PrintSink::feed(const QByteArray &bytes)
{
    m_pending += bytes;
    for (const PrintedDocument &document : readDocuments(m_pending, &m_pending)) {
        m_documents.append(document);
        QString pngPath;
        if (!m_folder.isEmpty()) {
            // The list size after the append numbers the files, so the first document is
            // "<prefix>-001"; width 3 is only a minimum, so the 1000th becomes "<prefix>-1000".
            const QString base = QDir(m_folder).filePath(QStringLiteral("%1-%2").arg(m_prefix).arg(m_documents.size(), 3, 10, QLatin1Char('0')));
            QFile text(base + QStringLiteral(".txt"));
            if (text.open(QIODevice::WriteOnly))
                text.write(document.textLines().join(QLatin1Char('\n')).toUtf8() + '\n');
            pngPath = base + QStringLiteral(".png");
            document.image().save(pngPath);
        }
        emit printed(document, pngPath);
    }
}

} // namespace qx::tools
