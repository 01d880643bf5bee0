#include "answer.h"
#include "frame_codec.h"
#include "service_error.h"

#include <pugixml.hpp>

namespace qx::mw {
namespace {

constexpr qsizetype kMaxMessageLength = 2000;

struct RowRange {
    qsizetype first = 0;
    qsizetype count = 0;
};

struct PageInfo {
    qint64 count = 0;
    int pageNumber = 1;
    int pageTotal = 1;
};

class ByteArrayWriter final : public pugi::xml_writer {
public:
    explicit ByteArrayWriter(QByteArray &out) : m_out(out) {}
    void write(const void *data, size_t size) override
    {
        // QByteArray::append grows to the exact size; pages arrive in many
        // small pieces, so grow geometrically instead.
        const qsizetype needed = m_out.size() + qsizetype(size);
        if (needed > m_out.capacity())
            m_out.reserve(qMax(needed, 2 * m_out.capacity()));
        m_out.append(static_cast<const char *>(data), qsizetype(size));
    }

private:
    QByteArray &m_out;
};

bool isXmlCharUnit(char16_t unit)
{
    return unit == 0x9 || unit == 0xA || unit == 0xD || (unit >= 0x20 && unit < 0xFFFE);
}

void setText(pugi::xml_attribute attribute, const QString &text)
{
    attribute.set_value(sanitizeXmlText(text).toUtf8().constData());
}

pugi::xml_node appendSkeleton(pugi::xml_document &doc, const QString &clientKey,
                              const QString &code, const QString &message)
{
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("zemk");
    setText(root.append_child("header").append_child("ClientKey").append_attribute("Value"), clientKey);
    pugi::xml_node service = root.append_child("Service");
    pugi::xml_node error = service.append_child("Error");
    setText(error.append_attribute("Code"), code);
    setText(error.append_attribute("Message"), message.left(kMaxMessageLength));
    return service;
}

void appendData(pugi::xml_node service, const PageInfo &page)
{
    pugi::xml_node data = service.append_child("Data");
    data.append_attribute("Count") = static_cast<long long>(page.count);
    setText(data.append_attribute("CurPage"), QStringLiteral("%1/%2").arg(page.pageNumber).arg(page.pageTotal));
    data.append_attribute("HasMore") = page.pageNumber < page.pageTotal ? "Y" : "N";
}

QByteArray serialize(const pugi::xml_document &doc)
{
    QByteArray out;
    ByteArrayWriter writer(out);
    doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out;
}

QByteArray buildRowsPage(const QString &clientKey, const QList<QStringList> &rows,
                         RowRange range, int pageNumber, int pageTotal)
{
    pugi::xml_document doc;
    pugi::xml_node service = appendSkeleton(doc, clientKey, ServiceError::Ok, QString());
    appendData(service, {range.count, pageNumber, pageTotal});
    pugi::xml_node data = service.child("Data");
    for (qsizetype i = range.first; i < range.first + range.count; ++i)
        setText(data.append_child("Result").append_attribute("Value"), rows[i].join(kColumnSeparator));
    return serialize(doc);
}

QList<RowRange> splitByCount(qsizetype rowCount, qsizetype pageSize)
{
    QList<RowRange> ranges;
    for (qsizetype first = 0; first < rowCount; first += pageSize)
        ranges.append({first, qMin(pageSize, rowCount - first)});
    if (ranges.isEmpty())
        ranges.append({0, 0});
    return ranges;
}

// Halves every page whose body is over the frame limit; false when a page
// of one record is already too large.
bool splitOversized(QList<RowRange> &ranges, const QList<QByteArray> &bodies)
{
    QList<RowRange> next;
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        if (bodies[i].size() <= kMaxBodySize) {
            next.append(ranges[i]);
            continue;
        }
        if (ranges[i].count <= 1)
            return false;
        const qsizetype half = ranges[i].count / 2;
        next.append({ranges[i].first, half});
        next.append({ranges[i].first + half, ranges[i].count - half});
    }
    ranges = next;
    return true;
}

bool allFit(const QList<QByteArray> &bodies)
{
    return std::all_of(bodies.begin(), bodies.end(),
                       [](const QByteArray &body) { return body.size() <= kMaxBodySize; });
}

QList<QByteArray> buildRowPages(const QString &clientKey, const QList<QStringList> &rows,
                                qsizetype pageSize, bool mayAddPages)
{
    QList<RowRange> ranges = splitByCount(rows.size(), pageSize);
    for (;;) {
        QList<QByteArray> bodies;
        for (qsizetype i = 0; i < ranges.size(); ++i)
            bodies.append(buildRowsPage(clientKey, rows, ranges[i], int(i + 1), int(ranges.size())));
        if (allFit(bodies))
            return bodies;
        if (!mayAddPages || !splitOversized(ranges, bodies))
            return {buildErrorAnswer(clientKey, ServiceError::AnswerTooLarge,
                                     QStringLiteral("answer exceeds the frame limit of %1 bytes")
                                         .arg(kMaxBodySize))};
    }
}

QByteArray buildStatementAnswer(const QString &clientKey, qint64 rowsAffected)
{
    pugi::xml_document doc;
    pugi::xml_node service = appendSkeleton(doc, clientKey, ServiceError::Ok, QString());
    appendData(service, {qMax<qint64>(rowsAffected, 0), 1, 1});
    return serialize(doc);
}

} // namespace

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

QByteArray buildErrorAnswer(const QString &clientKey, const QString &code, const QString &message)
{
    pugi::xml_document doc;
    pugi::xml_node service = appendSkeleton(doc, clientKey, code, message);
    appendData(service, {0, 1, 1});
    return serialize(doc);
}

QList<QByteArray> buildAnswerPages(const QString &clientKey, RequestMode mode,
                                   const ExecResult &result, int pageSize)
{
    if (!result.ok) {
        const QString code = result.errorCode.isEmpty() || result.errorCode == ServiceError::Ok
            ? ServiceError::DatabaseError
            : result.errorCode;
        return {buildErrorAnswer(clientKey, code, result.errorMessage)};
    }
    switch (mode) {
    case RequestMode::Execute:
        return {buildStatementAnswer(clientKey, result.rowsAffected)};
    case RequestMode::Select:
        return buildRowPages(clientKey, result.rows, qMax<qsizetype>(result.rows.size(), 1), false);
    case RequestMode::SelectPages:
        return buildRowPages(clientKey, result.rows, qMax(pageSize, 1), true);
    }
    return {};
}

} // namespace qx::mw
