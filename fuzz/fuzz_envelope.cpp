// Feeds arbitrary request bodies through the whole request path (envelope,
// a stand-in database, answer pages, frames). Every answer must be framed
// right, free of ETX, parse as XML, page correctly, and carry back exactly
// the rows the database gave, with only unrepresentable characters replaced.
#include "fuzz_require.h"
#include "servers/middleware/answer.h"
#include "servers/middleware/envelope.h"
#include "servers/middleware/frame_codec.h"
#include "servers/middleware/request_handler.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>

using namespace qx::mw;

namespace {

constexpr std::size_t kMaxInput = 64 * 1024;
constexpr int kPageSize = 3;

// Rows are the lines of the SQL text, columns split on '|'; a text that
// starts with "ERR" fails with itself as the message.
class TextRowsExecutor final : public RequestExecutor {
public:
    ExecResult run(const QString &sql) override
    {
        ExecResult result;
        if (sql.startsWith(QLatin1String("ERR"))) {
            result.errorCode = QStringLiteral("9002");
            result.errorMessage = sql;
            return result;
        }
        result.ok = true;
        result.errorCode = QStringLiteral("0000");
        QList<QStringList> rows;
        for (const QString &line : sql.split(u'\n'))
            rows.append(line.split(u'|'));
        result.rows = qx::db::RowSet::fromLists(rows);
        result.rowsAffected = rows.size();
        lastResult = result;
        return result;
    }
    ExecResult lastResult;
};

QString attribute(const pugi::xml_node &node, const char *name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > kMaxInput)
        return -1;
    const QByteArrayView body(reinterpret_cast<const char *>(data), qsizetype(size));
    TextRowsExecutor executor;
    // The firewall off: what is fuzzed here is the way from a body to its
    // answer; statements that never run are still refused with an error page.
    static const AllowList allowList;
    static const SessionTokens tokens("fuzz key", 3600);
    RequestGuard guard(GuardSettings{FirewallMode::Off, &allowList, &tokens, nullptr});
    const EnvelopeParse parse = parseEnvelope(body);
    const HandledRequest handled = handleRequest(body, {QStringLiteral("fuzz"), {}}, guard, executor, kPageSize);
    require(!handled.frames.isEmpty());
    require(parse.ok || handled.frames.size() == 1);

    QStringList records;
    const int pageTotal = int(handled.frames.size());
    for (int i = 0; i < pageTotal; ++i) {
        const QByteArray &frame = handled.frames[i];
        const DecodedFrame decoded = decodeFrame(frame);
        require(decoded.status == DecodedFrame::Status::Frame && decoded.consumed == frame.size());

        pugi::xml_document doc;
        require(bool(doc.load_buffer(decoded.body.data(), size_t(decoded.body.size()))));
        require(attribute(doc.select_node("/zemk/header/ClientKey").node(), "Value") == sanitizeXmlText(parse.envelope.clientKey.left(kMaxClientKeyLength)));
        const pugi::xml_node data = doc.select_node("/zemk/Service/Data").node();
        require(std::distance(data.attributes_begin(), data.attributes_end()) == 3);
        require(attribute(data, "CurPage") == QStringLiteral("%1/%2").arg(i + 1).arg(pageTotal));
        require(attribute(data, "HasMore") == QLatin1String(i + 1 < pageTotal ? "Y" : "N"));
        const QString code = attribute(doc.select_node("/zemk/Service/Error").node(), "Code");
        require(code == handled.errorCode);
        for (const pugi::xpath_node &result : doc.select_nodes("/zemk/Service/Data/Result"))
            records.append(attribute(result.node(), "Value"));
    }

    if (parse.ok && handled.errorCode == QLatin1String("0000") && parse.envelope.mode != RequestMode::Execute) {
        const QList<QStringList> rows = executor.lastResult.rows.toLists();
        require(records.size() == rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            require(records[i] == sanitizeXmlText(rows[i].join(kColumnSeparator)));
    }
    return 0;
}
