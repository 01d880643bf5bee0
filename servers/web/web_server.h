#pragma once
// The management web server: routes HTTP requests to the pages and services
// and logs one line per request.
#include "servers/web/web_config.h"

#include <QString>
#include <functional>
#include <memory>

namespace qx::web {

class WebServer {
public:
    // Receives every log line; the default writes to standard error.
    using LogSink = std::function<void(const QString &line)>;

    explicit WebServer(WebConfig config, LogSink log = {});
    ~WebServer();
    WebServer(const WebServer &) = delete;
    WebServer &operator=(const WebServer &) = delete;

    // Opens the database, creates the server's own tables when missing,
    // binds and starts serving on a thread of its own.
    bool start(QString *error);
    // The bound port (useful when the configuration asked for 0).
    quint16 port() const;
    // Finishes the requests in flight and closes the database.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qx::web
