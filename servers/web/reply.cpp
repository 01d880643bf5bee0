/*
 * Builds replies that pair a status with a UTF-8 content type and body, and keeps database details
 * out of the body.
 */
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
    // The body is always this fixed text, and the caller's message goes only into logDetail.
    Reply reply = text(500, QStringLiteral("데이터베이스 오류로 요청을 처리하지 못했습니다."));
    reply.logDetail = message;
    return reply;
}

} // namespace qx::web
