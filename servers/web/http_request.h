#pragma once
// A request as the routes see it, and what they answer, independent of the
// HTTP library that carries them.
#include "servers/web/reply.h"

#include <QString>
#include <string_view>

namespace qx::web {

struct HttpRequest {
    QByteArray method;   // "GET", "HEAD", "POST"...
    QString path;        // URL-decoded, without the query
    Params params;       // the query's fields, then an url-encoded form's
    QString sessionHeader;
    QString peer;        // the peer's address
};

// A reply, or a file streamed from disk (the update area) when `filePath`
// is set: `reply` is then what goes out when the file cannot be opened.
struct HttpAnswer {
    Reply reply;
    QString filePath;
    qint64 fileSize = 0;
};

inline constexpr char kFormContentType[] = "application/x-www-form-urlencoded";

// The path of a request target ("/a%20b?x=1" gives "/a b"); '+' stays.
QString decodedPath(std::string_view target);

// The fields of a query string and of a form body (read only when its
// content type is the url-encoded form's); the first value of a key wins,
// so the query's come before the form's.
Params paramsOf(std::string_view target, std::string_view contentType, std::string_view body);

} // namespace qx::web
