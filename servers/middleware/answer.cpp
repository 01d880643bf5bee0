#include "answer.h"
#include "frame_codec.h"
#include "service_error.h"

#include <array>
#include <span>
#include <string>
#include <vector>

namespace qx::mw {
namespace {

constexpr qsizetype kMaxMessageLength = 2000;
constexpr QByteArrayView kReplacement("\xEF\xBF\xBD"); // U+FFFD
constexpr QByteArrayView kSeparator("\xE2\x94\x82");   // U+2502, the column separator
// What a separator inside a value becomes (U+2503), so it cannot add a column.
constexpr QByteArrayView kSeparatorLookAlike("\xE2\x94\x83");
constexpr QByteArrayView kAnswerEnd("</Service></zemk>");
// The longest <Data ...> a page can carry, for the page budget.
constexpr qsizetype kMaxDataTagSize =
    QByteArrayView("<Data Count=\"999999999999\" CurPage=\"999999999/999999999\" HasMore=\"Y\"></Data>").size();

bool isXmlCharUnit(char16_t unit)
{
    return unit == 0x9 || unit == 0xA || unit == 0xD || (unit >= 0x20 && unit < 0xFFFE);
}

// Bytes copied into an attribute value as they are.
constexpr std::array<bool, 256> plainBytes()
{
    std::array<bool, 256> plain{};
    for (int b = 0x20; b < 0x80; ++b)
        plain[size_t(b)] = b != '&' && b != '<' && b != '>' && b != '"';
    return plain;
}
constexpr std::array<bool, 256> kPlain = plainBytes();

QByteArrayView asciiEscape(uchar byte)
{
    switch (byte) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\t': return "&#9;";
    case '\n': return "&#10;";
    case '\r': return "&#13;";
    default: return kReplacement; // control characters XML cannot carry
    }
}

bool inRange(const uchar *p, const uchar *end, uchar low, uchar high)
{
    return p < end && *p >= low && *p <= high;
}

// Length of the well-formed UTF-8 sequence at p (surrogates and overlong
// forms are not), or 0.
int sequenceLength(const uchar *p, const uchar *end)
{
    const uchar lead = *p;
    if (lead >= 0xC2 && lead <= 0xDF)
        return inRange(p + 1, end, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const uchar low = lead == 0xE0 ? 0xA0 : 0x80;
        const uchar high = lead == 0xED ? 0x9F : 0xBF;
        return inRange(p + 1, end, low, high) && inRange(p + 2, end, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const uchar low = lead == 0xF0 ? 0x90 : 0x80;
        const uchar high = lead == 0xF4 ? 0x8F : 0xBF;
        return inRange(p + 1, end, low, high) && inRange(p + 2, end, 0x80, 0xBF) && inRange(p + 3, end, 0x80, 0xBF)
            ? 4
            : 0;
    }
    return 0;
}

bool isNonCharacter(const uchar *p, int length) // U+FFFE, U+FFFF
{
    return length == 3 && p[0] == 0xEF && p[1] == 0xBF && p[2] >= 0xBE;
}

// Compared byte by byte: a view's comparison calls out to memcmp for each
// of a board's hundreds of thousands of Korean characters.
bool isSeparator(const uchar *p, int length)
{
    return length == 3 && p[0] == 0xE2 && p[1] == 0x94 && p[2] == 0x82;
}

void appendBytes(QByteArray &out, QByteArrayView bytes)
{
    out.append(bytes);
}

// The answer's rows are built in a std::string: its small appends are much
// cheaper than QByteArray's, and a board answer makes hundreds of thousands.
void appendBytes(std::string &out, QByteArrayView bytes)
{
    out.append(bytes.data(), size_t(bytes.size()));
}

// Appends UTF-8 text as an attribute value: markup escaped, and whatever
// XML 1.0 cannot carry (control characters, broken sequences, U+FFFE/FFFF)
// replaced by U+FFFD, so no value can break the document or put an ETX into
// a frame; the column separator becomes its look-alike. Text that needs nothing is copied in runs, not character by
// character: a board's Korean names and addresses are most of its bytes.
template <typename Buffer>
void appendAttributeText(Buffer &out, QByteArrayView text)
{
    const auto *p = reinterpret_cast<const uchar *>(text.data());
    const uchar *end = p + text.size();
    while (p < end) {
        const uchar *run = p;
        int length = 0;
        while (p < end) {
            if (kPlain[*p]) {
                ++p;
                continue;
            }
            length = *p < 0x80 ? 0 : sequenceLength(p, end);
            if (length == 0 || isNonCharacter(p, length) || isSeparator(p, length))
                break;
            p += length;
        }
        appendBytes(out, QByteArrayView(run, p - run));
        if (p == end)
            break;
        if (*p < 0x80) {
            appendBytes(out, asciiEscape(*p));
            ++p;
            continue;
        }
        appendBytes(out, isSeparator(p, length) ? kSeparatorLookAlike : kReplacement);
        p += qMax(length, 1);
    }
}

void appendAttribute(QByteArray &out, QByteArrayView name, QByteArrayView utf8)
{
    out.append(' ').append(name).append("=\"");
    appendAttributeText(out, utf8);
    out.append('"');
}

// Everything of an answer before its <Data>.
QByteArray answerStart(const AnswerHeader &header, const QString &code, const QString &message)
{
    QByteArray out("<?xml version=\"1.0\" encoding=\"UTF-8\"?><zemk><header><ClientKey");
    appendAttribute(out, "Value", sanitizeXmlText(header.clientKey.left(kMaxClientKeyLength)).toUtf8());
    out.append("/>");
    if (!header.sessionToken.isEmpty()) {
        out.append("<SessionToken");
        appendAttribute(out, "Value", header.sessionToken.toUtf8());
        appendAttribute(out, "Lifetime", QByteArray::number(header.sessionLifetime));
        out.append("/>");
    }
    if (!header.renewalToken.isEmpty()) {
        out.append("<RenewalToken");
        appendAttribute(out, "Value", header.renewalToken.toUtf8());
        out.append("/>");
    }
    out.append("</header><Service><Error");
    appendAttribute(out, "Code", sanitizeXmlText(code).toUtf8());
    appendAttribute(out, "Message", sanitizeXmlText(message.left(kMaxMessageLength)).toUtf8());
    out.append("/>");
    return out;
}

struct PageInfo {
    qint64 count = 0;
    qsizetype pageNumber = 1;
    qsizetype pageTotal = 1;
};

// The <Result .../> element of every row, in order.
using Elements = std::vector<QByteArrayView>;

qsizetype totalSize(std::span<const QByteArrayView> elements)
{
    qsizetype size = 0;
    for (QByteArrayView element : elements)
        size += element.size();
    return size;
}

QByteArray page(const QByteArray &start, const PageInfo &info, std::span<const QByteArrayView> records = {})
{
    QByteArray out;
    out.reserve(start.size() + kMaxDataTagSize + totalSize(records) + kAnswerEnd.size());
    out.append(start)
        .append("<Data Count=\"")
        .append(QByteArray::number(info.count))
        .append("\" CurPage=\"")
        .append(QByteArray::number(info.pageNumber))
        .append('/')
        .append(QByteArray::number(info.pageTotal))
        .append("\" HasMore=\"")
        .append(info.pageNumber < info.pageTotal ? "Y" : "N")
        .append("\">");
    for (QByteArrayView record : records)
        out.append(record);
    out.append("</Data>").append(kAnswerEnd);
    return out;
}

// The rows' elements: those encoded while the rows were read, else built
// here into `built`.
Elements resultElements(const db::RowSet &rows, std::string &built)
{
    Elements elements;
    elements.reserve(size_t(rows.size()));
    if (rows.hasEncodedRows()) {
        for (qsizetype r = 0; r < rows.size(); ++r)
            elements.push_back(rows.encodedRow(r));
        return elements;
    }
    constexpr qsizetype kElementOverhead = 32; // tags, separators, some escapes
    built.reserve(size_t(rows.textSize() + rows.textSize() / 8 + rows.size() * kElementOverhead));
    std::vector<qsizetype> ends;
    ends.reserve(size_t(rows.size()));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        appendResultElement(built, rows, r);
        ends.push_back(qsizetype(built.size()));
    }
    // Views only once `built` no longer grows.
    for (qsizetype r = 0, start = 0; r < rows.size(); start = ends[size_t(r)], ++r)
        elements.push_back(QByteArrayView(built.data() + start, ends[size_t(r)] - start));
    return elements;
}

struct RowRange {
    qsizetype first = 0;
    qsizetype count = 0;
};

// Pages of at most `pageSize` rows whose elements fit `budget` bytes;
// empty when one row alone does not fit.
QList<RowRange> splitPages(const Elements &elements, qsizetype pageSize, qsizetype budget)
{
    QList<RowRange> pages{{0, 0}};
    qsizetype pageBytes = 0;
    for (size_t r = 0; r < elements.size(); ++r) {
        const qsizetype size = elements[r].size();
        if (size > budget)
            return {};
        RowRange &current = pages.last();
        if (current.count == pageSize || pageBytes + size > budget) {
            pages.append({qsizetype(r), 0});
            pageBytes = 0;
        }
        ++pages.last().count;
        pageBytes += size;
    }
    return pages;
}

QList<QByteArray> buildRowPages(const AnswerHeader &header, const db::RowSet &rows, qsizetype pageSize, bool mayAddPages)
{
    const QByteArray start = answerStart(header, ServiceError::Ok, QString());
    std::string built;
    const Elements elements = resultElements(rows, built);
    const QList<RowRange> ranges = splitPages(elements, pageSize, kMaxBodySize - start.size() - kMaxDataTagSize - kAnswerEnd.size());
    if (ranges.isEmpty() || (!mayAddPages && ranges.size() > 1))
        return {buildErrorAnswer(header, ServiceError::AnswerTooLarge,
                                 QStringLiteral("answer exceeds the frame limit of %1 bytes").arg(kMaxBodySize))};
    QList<QByteArray> pages;
    pages.reserve(ranges.size());
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        const RowRange &range = ranges[i];
        const std::span<const QByteArrayView> records(elements.data() + range.first, size_t(range.count));
        pages.append(page(start, {range.count, i + 1, ranges.size()}, records));
    }
    return pages;
}

// The database's own texts quote statements and names of the schema: a
// desk gets a short text for them. The server's own texts (limits,
// firewall) say what the desk can do about it and pass as they are.
QString clientMessageOf(const QString &code, const QString &message)
{
    if (code == QLatin1String(db::kErrorTranslation))
        return ServiceError::UntranslatableText;
    if (code == QLatin1String(db::kErrorDatabase) || code == ServiceError::DatabaseError)
        return ServiceError::DatabaseErrorText;
    return message;
}

} // namespace

void appendResultElement(std::string &out, const db::RowSet &rows, qsizetype row)
{
    out.append("<Result Value=\"");
    for (int c = 0; c < rows.columnCount(row); ++c) {
        if (c > 0)
            appendBytes(out, kSeparator);
        appendAttributeText(out, rows.cell(row, c));
    }
    out.append("\"/>");
}

QString sanitizeXmlText(const QString &text)
{
    QString clean = text;
    const qsizetype size = clean.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = clean.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(clean.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        if (!isXmlCharUnit(unit) || QChar::isSurrogate(unit))
            clean[i] = QChar::ReplacementCharacter;
    }
    return clean;
}

QByteArray buildErrorAnswer(const AnswerHeader &header, const QString &code, const QString &message)
{
    return page(answerStart(header, code, message), {});
}

QList<QByteArray> buildAnswerPages(const AnswerHeader &header, RequestMode mode,
                                   const ExecResult &result, int pageSize)
{
    if (!result.ok) {
        const QString code = result.errorCode.isEmpty() || result.errorCode == ServiceError::Ok
            ? ServiceError::DatabaseError
            : result.errorCode;
        return {buildErrorAnswer(header, code, clientMessageOf(code, result.errorMessage))};
    }
    switch (mode) {
    case RequestMode::Execute:
        return {page(answerStart(header, ServiceError::Ok, QString()), {qMax<qint64>(result.rowsAffected, 0)})};
    case RequestMode::Select:
        return buildRowPages(header, result.rows, qMax<qsizetype>(result.rows.size(), 1), false);
    case RequestMode::SelectPages:
        return buildRowPages(header, result.rows, qMax(pageSize, 1), true);
    }
    return {};
}

} // namespace qx::mw
