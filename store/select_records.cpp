#include "select_records.h"

#include "core/envelopes.h"
#include "core/request_channel.h"
#include "core/requests.h"

namespace qx::store {

std::optional<QList<QStringList>> selectRecords(Requests &requests, const QString &sql, const QString &userId,
                                                bool *answered)
{
    const QString page = requests.select(sql, TIMEOUT_DEFAULT_MS, userId);
    if (answered)
        *answered = !page.isEmpty();
    const AnswerRecords answer = readAnswer({page});
    if (!answer.ok() || GetXmlClientKey(page) != KEY_SELECT)
        return std::nullopt;
    return answer.records;
}

} // namespace qx::store
