#pragma once
// The web server's HTTP side (Boost.Beast on Boost.Asio): one I/O thread
// reads the requests and writes the answers of every connection, and the
// handlers run on a bounded pool of worker threads. No peer can hold it:
// each address keeps a few connections at most, a request's head and body
// must arrive within a deadline however they trickle, a full pool answers
// 503 at once, and a kept-alive connection serves a bounded number of
// requests and is closed when idle.
#include "servers/web/http_request.h"
#include "servers/web/web_config.h"

#include <QString>
#include <functional>
#include <memory>

namespace qx::web {

class HttpTransport {
public:
    // Runs on a worker thread; what it throws is answered 500.
    using Handler = std::function<HttpAnswer(const HttpRequest &request)>;
    // Called from the I/O thread.
    using LogSink = std::function<void(const QString &line)>;

    // Uses the address, the limits, the allowed networks and the TLS files
    // of `config`.
    HttpTransport(const WebConfig &config, Handler handler, LogSink log);
    ~HttpTransport();
    HttpTransport(const HttpTransport &) = delete;
    HttpTransport &operator=(const HttpTransport &) = delete;

    // Loads the certificate (when configured), binds and starts serving.
    bool listen(QString *error);
    quint16 port() const;
    // Stops accepting, lets the answers in flight go out (a few seconds at
    // most), then drops every connection.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qx::web
