#include "servers/web/reply.h"

namespace qx::web {

Reply Reply::text(int status, const QString &text)
{
    return {status, QByteArrayLiteral("text/plain; charset=utf-8"), text.toUtf8()};
}

Reply Reply::html(int status, const QString &html)
{
    return {status, QByteArrayLiteral("text/html; charset=utf-8"), html.toUtf8()};
}

Reply Reply::xml(int status, const QByteArray &xml)
{
    return {status, QByteArrayLiteral("text/xml; charset=utf-8"), xml};
}

Reply Reply::databaseError(const QString &message)
{
    return text(500, QStringLiteral("데이터베이스 오류: ") + message);
}

} // namespace qx::web
