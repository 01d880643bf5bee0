#pragma once
#include "pos/devices/escpos_render.h"

#include <QObject>
#include <QString>

namespace qx::tools {

using pos::PrintedDocument;

// The paper side of a receipt printer: collects printer bytes and, at each
// cut, writes the document as "<prefix>-<n>.txt" and "<prefix>-<n>.png" into
// a folder (when one is given).
class PrintSink : public QObject {
    Q_OBJECT
public:
    explicit PrintSink(QString folder = {}, QString prefix = QStringLiteral("receipt"), QObject *parent = nullptr);

    void feed(const QByteArray &bytes);
    const QList<PrintedDocument> &documents() const { return m_documents; }

signals:
    // `pngPath` is empty without a folder.
    void printed(const qx::pos::PrintedDocument &document, const QString &pngPath);

private:
    QString m_folder;
    QString m_prefix;
    QByteArray m_pending;
    QList<PrintedDocument> m_documents;
};

} // namespace qx::tools
