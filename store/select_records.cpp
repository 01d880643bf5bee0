/*
 * Runs one select through Requests and reads the page into records. An empty page means no answer,
 * and an answer that is otherwise ok but carries another client key becomes Unreadable.
 */
#include "select_records.h"

#include "core/request_channel.h"
#include "core/requests.h"

namespace qx::store {

AnswerRecords selectRecords(Requests &requests, const QString &sql, const QString &userId, bool *answered)
{
    const QString page = requests.select(sql, TIMEOUT_DEFAULT_MS, userId);
    if (answered)
        *answered = !page.isEmpty();
    AnswerRecords answer = readAnswer({page});
    if (answer.ok() && GetXmlClientKey(page) != KEY_SELECT)
        return AnswerRecords::failure(AnswerStatus::Unreadable);
    return answer;
}

} // namespace qx::store
