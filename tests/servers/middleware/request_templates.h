#pragma once
// The request templates as the programs ship them, read from the source tree.
#include <QFile>
#include <QString>

inline QString requestTemplate(const QString &name)
{
    QFile file(QStringLiteral(QX_TEMPLATES_DIR "/%1.xml").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing request template %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}
