#pragma once
// Dates and times as texts.
#include <QString>

namespace qx {

// Now, formatted for one of the accepted formats ("yyyy-mm-dd hh:mm:ss",
// "yyyymmddhhmmss", "yyyymmdd", "yyyy-mm-dd", "hhmmss",
// "yyyy-mm-dd hh:mm:ss:zzz"); any other format gives an empty text.
QString GetDateTime(const QString &ss_Format);

} // namespace qx
