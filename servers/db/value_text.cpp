#include "servers/db/value_text.h"

#include <QLocale>
#include <QString>
#include <cmath>

namespace qx::db {

QByteArray realText(double value)
{
    if (!std::isfinite(value))
        return QByteArray::number(value);
    // 'f' with the shortest round-trip precision never uses an exponent.
    QByteArray text = QByteArray::number(value, 'f', QLocale::FloatingPointShortest);
    if (text == "-0")
        text = "0";
    return text;
}

} // namespace qx::db
