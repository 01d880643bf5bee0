#pragma once
// What a handler answers, independent of the HTTP library.
#include <QByteArray>
#include <QHash>
#include <QString>

namespace qx::web {

// Query and form fields; the first value of a repeated key wins.
using Params = QHash<QString, QString>;

struct Reply {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QString location; // redirect target of a 303
    QString logDetail; // for the server's log only, never sent

    static Reply text(int status, const QString &text);
    static Reply html(int status, const QString &html);
    static Reply xml(int status, const QByteArray &xml);
    // 500 with a short text; the database's message, which may quote the
    // statement, goes to the log. Never the answer to bad parameters.
    static Reply databaseError(const QString &message);
};

} // namespace qx::web
