/*
 * Splits a request target and body into a decoded path and a parameter map. The path is
 * percent-decoded with '+' kept. Query and form fields are split on '&', decoded with '+' read as
 * a space, and only the first value of each key is kept.
 */
#include "servers/web/http_request.h"

#include <QByteArray>

namespace qx::web {

namespace {

QString decoded(std::string_view text, bool plusIsSpace)
{
    // Decoding works on the raw bytes and reads them as UTF-8 only at the end, so a character
    // escaped as several %XX bytes comes out whole.
    QByteArray bytes(text.data(), qsizetype(text.size()));
    if (plusIsSpace)
        bytes.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

void addFields(std::string_view text, Params &params)
{
    while (!text.empty()) {
        // find returns npos when no '&' is left, and min turns that into the rest of the text. end
        // + 1 is clamped to the size, so the loop ends after the last field.
        const size_t end = std::min(text.find('&'), text.size());
        const std::string_view field = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (field.empty())
            continue;
        const size_t equals = field.find('=');
        const QString key = decoded(field.substr(0, equals), true);
        // A key seen earlier keeps its value. A field without '=' is stored under its key with a
        // null QString.
        if (!params.contains(key))
            params.insert(key, equals == std::string_view::npos ? QString() : decoded(field.substr(equals + 1), true));
    }
}

} // namespace

QString decodedPath(std::string_view target)
{
    return decoded(target.substr(0, target.find('?')), false);
}

Params paramsOf(std::string_view target, std::string_view contentType, std::string_view body)
{
    Params params;
    const size_t question = target.find('?');
    if (question != std::string_view::npos)
        addFields(target.substr(question + 1), params);
    // Parameters such as "; charset=utf-8" may follow the type.
    if (contentType.substr(0, std::char_traits<char>::length(kFormContentType)) == kFormContentType)
        addFields(body, params);
    return params;
}

} // namespace qx::web
