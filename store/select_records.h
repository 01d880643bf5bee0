#pragma once
#include "core/envelopes.h"

#include <QString>

namespace qx {
class Requests;
}

namespace qx::store {

// One select through the "SEL01" template as every read of the store main
// window makes it (client key "QBOD8314", 15 s): the records, each split into
// its fields, of an answer with code "0000" that carries that client key;
// an answer with another client key is unreadable. `userId` goes into the
// envelope's user field; `answered`, when given, tells whether any answer came.
AnswerRecords selectRecords(Requests &requests, const QString &sql, const QString &userId = {},
                            bool *answered = nullptr);

} // namespace qx::store
