/*
 * Computes in-process the token a middleware with the given key would issue to a login: it opens a
 * central-database executor over the test database and asks sessionTokenFor, returning an empty
 * string if that executor cannot open.
 */
#pragma once
#include "servers/middleware/central_db_executor.h"
#include "servers/middleware/login_check.h"
#include "tests/servers/db/db_test_support.h"

// The token a login of `loginId` gets from a middleware with `sessionKey`.
inline QString sessionTokenOf(const qx::db::test::TestDatabase &db, const QString &sessionKey, qx::mw::SessionRole role,
                              const QString &loginId)
{
    QString error;
    const std::unique_ptr<qx::mw::RequestExecutor> executor = qx::mw::centralDbFactory(db.config())(&error);
    // 3600 is the lifetime passed to SessionTokens.
    return executor ? qx::mw::sessionTokenFor(qx::mw::SessionTokens(sessionKey.toUtf8(), 3600), role, loginId, *executor)
                    : QString();
}
