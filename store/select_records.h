#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qx {
class Requests;
}

namespace qx::store {

// One select through the "SEL01" template as every read of the store main
// window makes it (client key "QBOD8314", 15 s): the records, each split into
// its fields, of an answer with code "0000" that carries that client key.
// Nothing for no answer, an unreadable answer or a server error (the error
// box is already shown). `userId` goes into the envelope's user field;
// `answered`, when given, tells whether any answer came.
std::optional<QList<QStringList>> selectRecords(Requests &requests, const QString &sql, const QString &userId = {},
                                                bool *answered = nullptr);

} // namespace qx::store
