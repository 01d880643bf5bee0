// Feeds arbitrary bytes, as a database would hand them over, through the
// answer writer. Every page must be well-formed UTF-8 without ETX, parse as
// XML and page correctly; well-formed values must come back exactly, with
// only characters XML cannot carry replaced.
#include "fuzz_require.h"
#include "servers/middleware/answer.h"
#include "servers/middleware/frame_codec.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>

using namespace qx::mw;

namespace {

constexpr std::size_t kMaxInput = 64 * 1024;
constexpr int kPageSize = 3;

} // namespace

// Rows are the input's lines, cells split on '|'.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > kMaxInput)
        return -1;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    ExecResult result;
    result.ok = true;
    result.errorCode = QStringLiteral("0000");
    QList<QByteArray> lines = input.split('\n');
    for (const QByteArray &line : lines) {
        for (const QByteArray &cell : line.split('|'))
            result.rows.appendCell(cell);
        result.rows.endRow();
    }

    const QList<QByteArray> pages = buildAnswerPages(QStringLiteral("K"), RequestMode::SelectPages, result, kPageSize);
    require(pages.size() == (lines.size() + kPageSize - 1) / kPageSize);
    qsizetype row = 0;
    for (const QByteArray &page : pages) {
        require(page.isValidUtf8() && !page.contains(kEtx));
        pugi::xml_document doc;
        require(bool(doc.load_buffer(page.constData(), size_t(page.size()))));
        const pugi::xml_node answer = doc.select_node("/zemk/Service/Data").node();
        int count = 0;
        for (const pugi::xml_node &record : answer.children("Result")) {
            const QString value = QString::fromUtf8(record.attribute("Value").value());
            const QByteArray &line = lines[row++];
            if (line.isValidUtf8()) {
                const QString expected = sanitizeXmlText(QString::fromUtf8(line).replace(u'|', kColumnSeparator));
                require(value == expected);
            }
            ++count;
        }
        require(count == answer.attribute("Count").as_int(-1));
    }
    require(row == lines.size());
    return 0;
}
