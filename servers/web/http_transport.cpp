/*
 * Serves HTTP or HTTPS with Boost.Beast. Impl binds the acceptor, and a single io_context thread
 * runs every connection. Each accepted socket that passes the per-address quota becomes a
 * Connection. A Connection reads a request's header and body under one deadline and hands an
 * HttpRequest to the WorkerPool. The worker's Prepared result (a reply or an opened file) is
 * posted back to the I/O thread and written part by part under a write timeout. The connection
 * then either waits for another request or closes. Shared holds the config, handler, log, quota
 * and pool, plus the two atomics that stop() reads from its own thread.
 */
#include "servers/web/http_transport.h"

#include "servers/web/access_guard.h"
#include "servers/web/address_quota.h"
#include "servers/web/html.h"
#include "servers/web/worker_pool.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <openssl/ssl.h>

#include <atomic>
#include <optional>
#include <thread>
#include <type_traits>

namespace qx::web {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using Milliseconds = std::chrono::milliseconds;

// A body larger than this makes the parser fail with body_limit, which readFailed answers with
// 413.
constexpr size_t kMaxBody = 64 * 1024; // forms are a few fields
// How long stop() lets the answers in flight go out.
constexpr Milliseconds kStopGrace{5000};
// Out of descriptors, accepting waits this long for some to close.
constexpr Milliseconds kAcceptRetry{100};

// A peer's text in a log line: control characters escaped, length cut.
QString loggable(const QString &text)
{
    // Only the first 300 characters are kept. A non-printable character such as a newline becomes
    // \x0a, so each log entry stays on one line.
    constexpr int kMaxLogged = 300;
    QString out;
    for (const QChar c : text.left(kMaxLogged))
        out += c.isPrint() ? QString(c) : QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    return out;
}

// An IPv4 peer that reaches an IPv6 socket counts by its IPv4 address.
QString addressText(const asio::ip::address &address)
{
    // On a dual-stack socket an IPv4 client appears as ::ffff:a.b.c.d. Converting it back lets the
    // quota and the network check see the plain IPv4 text.
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return QString::fromStdString(asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string());
    return QString::fromStdString(address.to_string());
}

std::string_view stdView(beast::string_view text)
{
    return {text.data(), text.size()};
}

QString viewText(beast::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

Reply unprocessable(int status)
{
    return messagePage(status, QStringLiteral("오류"), QStringLiteral("요청을 처리할 수 없습니다."));
}

// What the connections share.
struct Shared {
    WebConfig config;
    HttpTransport::Handler handler;
    HttpTransport::LogSink log;
    AddressQuota quota;
    std::unique_ptr<WorkerPool> pool;
    // Incremented in beginAnswer and decremented in answered(). stop() polls it from another
    // thread, which is why it is atomic.
    std::atomic_int answering{0}; // requests read and not yet answered
    // Set by stop() before its grace wait. respond reads it, so every answer written from then on
    // closes its connection.
    std::atomic_bool stopping{false};

    Milliseconds requestDeadline() const { return Milliseconds(config.requestDeadlineMs); }
    Milliseconds writeTimeout() const { return Milliseconds(config.requestTimeoutMs); }
};

using FileBody = http::file_body::value_type;

// A worker's answer, with the file it opened when the answer is one.
struct Prepared {
    HttpAnswer answer;
    std::optional<FileBody> file;
};

Prepared prepare(const HttpTransport::Handler &handler, const HttpRequest &request)
{
    Prepared prepared;
    try {
        // Any exception from the handler becomes a plain 500 without a file, so the connection
        // still gets an answer.
        prepared.answer = handler(request);
    } catch (...) {
        prepared.answer = {Reply::text(500, QStringLiteral("서버 오류"))};
        return prepared;
    }
    if (prepared.answer.filePath.isEmpty())
        return prepared;
    FileBody file;
    beast::error_code error;
    // The file is opened here on the worker thread rather than on the I/O thread. If opening
    // fails, file stays empty and respond sends answer.reply instead.
    file.open(prepared.answer.filePath.toLocal8Bit().constData(), beast::file_mode::scan, error);
    if (!error)
        prepared.file = std::move(file);
    return prepared;
}

// One peer's connection, plain (beast::tcp_stream) or TLS (ssl_stream over
// it). Everything here runs on the one I/O thread, so nothing is locked.
template <class Stream>
class Connection : public std::enable_shared_from_this<Connection<Stream>> {
public:
    template <class... StreamArgs>
    Connection(Shared &shared, AddressQuota::Slot slot, QString peer, bool allowed, StreamArgs &&...streamArgs)
        : m_stream(std::forward<StreamArgs>(streamArgs)...), m_shared(shared), m_slot(std::move(slot)),
          m_peer(std::move(peer)), m_allowed(allowed)
    {
    }

    // The first request's deadline runs from here, the TLS handshake included.
    void start()
    {
        // tcp_stream's expiry covers every operation until it is reset, so the TLS handshake and
        // the whole read of the header and body share one deadline.
        tcp().expires_after(m_shared.requestDeadline());
        if constexpr (kTls)
            m_stream.async_handshake(ssl::stream_base::server, [self = this->shared_from_this()](beast::error_code ec) {
                if (ec)
                    return self->dropped(ec);
                self->readRequest();
            });
        else
            readRequest();
    }

private:
    // Any Stream other than the plain tcp_stream is treated as TLS.
    static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

    beast::tcp_stream &tcp() { return beast::get_lowest_layer(m_stream); }

    void readRequest()
    {
        // A fresh parser for each request. Bytes already read past this request stay in m_buffer
        // for the next one.
        m_parser.emplace();
        m_parser->body_limit(kMaxBody);
        http::async_read_header(m_stream, m_buffer, *m_parser,
                                [self = this->shared_from_this()](beast::error_code ec, size_t) {
                                    if (ec)
                                        return self->readFailed(ec);
                                    self->continueBody();
                                });
    }

    // A client that asks before sending its body (curl does for larger
    // forms) is told to go on.
    void continueBody()
    {
        // Without "Expect: 100-continue" the body is read at once. A missing header compares as an
        // empty value, and iequals ignores case.
        if (!beast::iequals(m_parser->get()[http::field::expect], "100-continue"))
            return readBody();
        // The interim response is captured by the completion handler so it outlives async_write.
        // It carries the request's own HTTP version.
        auto goOn = std::make_shared<http::response<http::empty_body>>(http::status::continue_, m_parser->get().version());
        http::async_write(m_stream, *goOn, [self = this->shared_from_this(), goOn](beast::error_code ec, size_t) {
            if (ec)
                return self->dropped(ec);
            self->readBody();
        });
    }

    void readBody()
    {
        // A request without a body is already complete once its header has been parsed.
        if (m_parser->is_done())
            return requestRead();
        http::async_read(m_stream, m_buffer, *m_parser, [self = this->shared_from_this()](beast::error_code ec, size_t) {
            if (ec)
                return self->readFailed(ec);
            self->requestRead();
        });
    }

    // What the parser refused is answered; a peer that left or ran out of
    // time is not.
    void readFailed(beast::error_code ec)
    {
        if (ec == http::error::body_limit)
            return refuse(413);
        if (ec == http::error::header_limit)
            return refuse(431);
        // Beast's http errors share one category. Any of them except the two that mean the peer
        // stopped mid-message is treated as a malformed request and gets a 400.
        if (ec.category() == beast::http::make_error_code(http::error::bad_method).category()
            && ec != http::error::end_of_stream && ec != http::error::partial_message)
            return refuse(400);
        dropped(ec);
    }

    // The peer left, or its deadline passed: nothing to answer.
    void dropped(beast::error_code ec)
    {
        // Only deadline expiries are logged. Resets, end of stream and TLS failures end the
        // connection silently once no pending handler holds it any longer.
        if (ec == beast::error::timeout)
            m_shared.log(QStringLiteral("%1 cut after the %2 ms deadline")
                             .arg(m_peer, QString::number(m_shared.config.requestDeadlineMs)));
    }

    // A request that cannot be routed is answered here and the connection closed.
    void refuse(int status)
    {
        // A refused request also passes through beginAnswer, so answered() balances the counter.
        // The log line then shows whatever method and path the parser had taken, possibly empty
        // ones.
        beginAnswer();
        answerAndClose(unprocessable(status));
    }

    void answerAndClose(Reply reply)
    {
        // The response then carries keep-alive false, and answered() closes the connection after
        // the write.
        m_keepAliveWanted = false;
        respond({{std::move(reply)}, std::nullopt});
    }

    void beginAnswer()
    {
        tcp().expires_never(); // the handler's time is not the peer's
        // Counted from here until answered(). This count is what stop() waits on.
        ++m_shared.answering;
        m_timer.start();
        const auto &request = m_parser->get();
        m_method = viewText(request.method_string());
        m_path = decodedPath(stdView(request.target()));
        m_head = request.method() == http::verb::head;
        m_version = request.version();
        m_keepAliveWanted = request.keep_alive();
    }

    void requestRead()
    {
        beginAnswer();
        // A peer outside the allowed networks is read to the end of its request, then answered 403
        // and closed. The handler never sees it.
        if (!m_allowed)
            return answerAndClose(Reply::text(403, QStringLiteral("허용되지 않은 네트워크입니다.")));
        const auto &message = m_parser->get();
        // The params combine the query's fields with the body's, the body being read only when it
        // is an url-encoded form.
        HttpRequest request{m_method.toLatin1(), m_path,
                            paramsOf(stdView(message.target()), stdView(message[http::field::content_type]), message.body()),
                            viewText(message[kSessionHeader]), m_peer};
        // The worker gets the request by value and never touches the parser. Its result comes back
        // through asio::post to this connection's executor, because the stream is used only on the
        // I/O thread.
        const bool queued = m_shared.pool->tryPost([self = this->shared_from_this(), request = std::move(request)] {
            auto prepared = std::make_shared<Prepared>(prepare(self->m_shared.handler, request));
            asio::post(self->tcp().get_executor(), [self, prepared] { self->respond(std::move(*prepared)); });
        });
        if (queued)
            return;
        // When the queue is full the peer gets a 503 at once and the connection closes, instead of
        // waiting for a worker.
        answerAndClose(Reply::text(503, QStringLiteral("요청이 많아 처리하지 못했습니다. 잠시 후 다시 시도해 주십시오.")));
    }

    void respond(Prepared prepared)
    {
        const Reply &reply = prepared.answer.reply;
        // A file answer always goes out as 200. If the file could not be opened, the reply's own
        // status is sent.
        m_status = prepared.file ? 200 : reply.status;
        m_logDetail = reply.logDetail;
        ++m_answered;
        // Keep-alive requires that the client asked for it, that the server is not stopping, and
        // that this is not the last allowed answer. With keepAliveRequests = 100, the 100th answer
        // closes, because m_answered is already 100 when it is compared.
        const bool keepAlive = m_keepAliveWanted && !m_shared.stopping && m_answered < m_shared.config.keepAliveRequests;
        http::response_header<> head;
        head.version(m_version);
        head.result(unsigned(m_status));
        head.set(http::field::content_type,
                 prepared.file ? beast::string_view("application/octet-stream")
                               : beast::string_view(reply.contentType.constData(), size_t(reply.contentType.size())));
        if (!reply.location.isEmpty())
            head.set(http::field::location, reply.location.toStdString());
        // The file's length is read from the opened file itself.
        const std::uint64_t length = prepared.file ? prepared.file->size() : std::uint64_t(reply.body.size());
        // HEAD gets the length of what GET would send, without it.
        if (m_head)
            return write(response<http::empty_body>(std::move(head), length, keepAlive, {}));
        if (prepared.file)
            return write(response<http::file_body>(std::move(head), length, keepAlive, std::move(*prepared.file)));
        return write(response<http::string_body>(std::move(head), length, keepAlive, reply.body.toStdString()));
    }

    template <class Body>
    static std::shared_ptr<http::response<Body>> response(http::response_header<> head, std::uint64_t length,
                                                          bool keepAlive, typename Body::value_type body)
    {
        auto message = std::make_shared<http::response<Body>>(std::move(head));
        message->body() = std::move(body);
        // Content-Length is set explicitly, so a HEAD reply with an empty body still announces the
        // full length.
        message->content_length(length);
        message->keep_alive(keepAlive);
        return message;
    }

    // Part by part, each within the write time-out: a peer that stops
    // reading is cut, a slow one that keeps reading gets the whole file.
    template <class Body>
    void write(std::shared_ptr<http::response<Body>> message)
    {
        // The message and its serializer are both held by shared_ptr in each completion handler,
        // so both survive from one partial write to the next.
        writeSome(message, std::make_shared<http::response_serializer<Body>>(*message));
    }

    template <class Body>
    void writeSome(std::shared_ptr<http::response<Body>> message,
                   std::shared_ptr<http::response_serializer<Body>> serializer)
    {
        // The timer is re-armed before every part. The timeout therefore limits one stalled write,
        // not the whole transfer.
        tcp().expires_after(m_shared.writeTimeout());
        http::async_write_some(m_stream, *serializer,
                               [self = this->shared_from_this(), message, serializer](beast::error_code ec, size_t) {
                                   if (ec)
                                       return self->answered(false, ec);
                                   if (!serializer->is_done())
                                       return self->writeSome(message, serializer);
                                   // The keep_alive value that respond set on the message decides
                                   // whether another request is read.
                                   self->answered(message->keep_alive());
                               });
    }

    void answered(bool keepAlive, beast::error_code writeError = {})
    {
        --m_shared.answering;
        if (writeError)
            m_logDetail = QStringLiteral("answer not delivered: %1").arg(QString::fromStdString(writeError.message()));
        // Time, peer, method, path, status and the milliseconds since beginAnswer, followed by the
        // reply's log detail or the write error if there is one.
        m_shared.log(QStringLiteral("%1 %2 %3 %4 %5 %6 ms")
                         .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), loggable(m_peer),
                              loggable(m_method), loggable(m_path), QString::number(m_status),
                              QString::number(m_timer.elapsed()))
                     + (m_logDetail.isEmpty() ? QString() : QStringLiteral(": ") + loggable(m_logDetail)));
        if (keepAlive)
            awaitNextRequest();
        else
            close();
    }

    // The next request may wait the idle time to start; from its first
    // byte on it has the request deadline.
    void awaitNextRequest()
    {
        // Bytes already buffered belong to a pipelined request, so its deadline starts at once
        // without any idle wait.
        if (m_buffer.size() > 0) {
            tcp().expires_after(m_shared.requestDeadline());
            return readRequest();
        }
        // Otherwise the idle timeout covers the wait for the first byte. Up to 4096 bytes read
        // here are committed to m_buffer for the parser.
        tcp().expires_after(Milliseconds(m_shared.config.keepAliveIdleMs));
        constexpr size_t kFirstRead = 4096;
        m_stream.async_read_some(m_buffer.prepare(kFirstRead), [self = this->shared_from_this()](beast::error_code ec, size_t got) {
            if (ec)
                return; // idle too long, or gone
            self->m_buffer.commit(got);
            self->tcp().expires_after(self->m_shared.requestDeadline());
            self->readRequest();
        });
    }

    void close()
    {
        if constexpr (kTls) {
            // The TLS shutdown exchange is limited by the write timeout, and its result is
            // ignored.
            tcp().expires_after(m_shared.writeTimeout());
            m_stream.async_shutdown([self = this->shared_from_this()](beast::error_code) {});
        } else {
            beast::error_code ignored;
            // Plain TCP only shuts down the sending side. The socket itself closes when the
            // Connection is destroyed.
            tcp().socket().shutdown(tcp::socket::shutdown_send, ignored);
        }
    }

    Stream m_stream;
    Shared &m_shared;
    // Kept for the connection's whole life. It is what quota.take handed out for this peer.
    const AddressQuota::Slot m_slot;
    const QString m_peer;
    const bool m_allowed;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    // Counts the answers on this connection and is compared with keepAliveRequests.
    int m_answered = 0;
    // The request being answered.
    QElapsedTimer m_timer;
    QString m_method;
    QString m_path;
    bool m_head = false;
    unsigned m_version = 11;
    bool m_keepAliveWanted = false;
    int m_status = 0;
    QString m_logDetail;
};

} // namespace

struct HttpTransport::Impl {
    Shared shared;
    std::unique_ptr<ssl::context> tls;
    // Declared after what the connections use: destroying it destroys them.
    std::unique_ptr<asio::io_context> io = std::make_unique<asio::io_context>(1);
    std::optional<tcp::acceptor> acceptor;
    std::optional<asio::steady_timer> acceptRetry;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning;
    std::thread ioThread;
    quint16 boundPort = 0;
    // Set on an accept failure so only the first failure of a run is logged. A successful accept
    // clears it.
    bool acceptFailing = false;

    Impl(const WebConfig &config, Handler handler, LogSink log)
        : shared{config, std::move(handler), std::move(log), AddressQuota(config.maxConnectionsPerAddress), {}, {}, {}}
    {
    }

    // HTTPS only when both files are given; a certificate that does not
    // load stops the start rather than falling back to plain HTTP.
    bool loadCertificate(QString *error)
    {
        const WebConfig &config = shared.config;
        if (config.tlsCertificateFile.isEmpty())
            return true;
        tls = std::make_unique<ssl::context>(ssl::context::tls_server);
        // Handshakes below TLS 1.2 are refused.
        SSL_CTX_set_min_proto_version(tls->native_handle(), TLS1_2_VERSION);
        beast::error_code ec;
        tls->use_certificate_chain_file(config.tlsCertificateFile.toLocal8Bit().toStdString(), ec);
        if (!ec)
            tls->use_private_key_file(config.tlsKeyFile.toLocal8Bit().toStdString(), ssl::context::pem, ec);
        // SSL_CTX_check_private_key confirms that the key matches the certificate. On any failure
        // tls is reset and listen returns false.
        if (!ec && SSL_CTX_check_private_key(tls->native_handle()) == 1)
            return true;
        if (error)
            *error = QStringLiteral("cannot load the TLS certificate %1 or its key %2")
                         .arg(config.tlsCertificateFile, config.tlsKeyFile);
        tls.reset();
        return false;
    }

    bool bind(QString *error)
    {
        const WebConfig &config = shared.config;
        beast::error_code ec;
        tcp::resolver resolver(*io);
        // With the passive flag, an empty host resolves to the wildcard address. Only the first
        // result is used.
        const auto found = resolver.resolve(config.host.toStdString(), std::to_string(config.port), tcp::resolver::passive, ec);
        if (!ec && !found.empty()) {
            acceptor.emplace(*io);
            const tcp::endpoint endpoint = found.begin()->endpoint();
            acceptor->open(endpoint.protocol(), ec);
            if (!ec)
                acceptor->set_option(asio::socket_base::reuse_address(true), ec);
            if (!ec)
                acceptor->bind(endpoint, ec);
            if (!ec)
                acceptor->listen(asio::socket_base::max_listen_connections, ec);
            // Reading the port back gives the real one when port 0 asked for any free port.
            if (!ec)
                boundPort = acceptor->local_endpoint(ec).port();
        }
        // If resolving found nothing, boundPort stays 0, and that is reported as a failure too.
        if (!ec && boundPort != 0)
            return true;
        if (error)
            *error = QStringLiteral("cannot listen on %1:%2").arg(config.host, QString::number(config.port));
        acceptor.reset();
        return false;
    }

    void accept()
    {
        acceptor->async_accept([this](beast::error_code ec, tcp::socket socket) {
            // stop() closes the acceptor, which aborts the pending accept, and then no new accept
            // is queued.
            if (ec == asio::error::operation_aborted)
                return; // stopping
            if (ec)
                return acceptLater(ec);
            acceptFailing = false;
            admit(std::move(socket));
            // The next accept is queued only after this one is admitted, so at most one accept is
            // ever outstanding.
            accept();
        });
    }

    // Mostly out of descriptors: wait for some to close instead of spinning.
    void acceptLater(beast::error_code ec)
    {
        if (!acceptFailing)
            shared.log(QStringLiteral("cannot accept connections: %1").arg(QString::fromStdString(ec.message())));
        acceptFailing = true;
        // acceptRetry exists from listen() on. stop() cancels it, and the aborted wait skips
        // accept().
        acceptRetry->expires_after(kAcceptRetry);
        acceptRetry->async_wait([this](beast::error_code waitError) {
            if (!waitError)
                accept();
        });
    }

    void admit(tcp::socket socket)
    {
        beast::error_code ec;
        // A peer that has already reset has no endpoint. Its socket closes as it goes out of
        // scope.
        const tcp::endpoint remote = socket.remote_endpoint(ec);
        if (ec)
            return;
        const QString peer = addressText(remote.address());
        bool firstRefusal = false;
        // take tells through firstRefusal whether to log this refusal. The log follows that flag.
        std::optional<AddressQuota::Slot> slot = shared.quota.take(peer, &firstRefusal);
        if (!slot) {
            if (firstRefusal)
                shared.log(QStringLiteral("%1 refused: it already holds %2 connections")
                               .arg(peer, QString::number(shared.config.maxConnectionsPerAddress)));
            return; // closed as it goes out of scope
        }
        // Disables Nagle's algorithm so small answers go out without delay. A failure here is
        // ignored.
        socket.set_option(tcp::no_delay(true), ec);
        // The network is only checked here. requestRead refuses the peer with 403 after reading
        // its request.
        const bool allowed = servers::networkAllows(shared.config.allowedNetworks, QHostAddress(peer));
        // The shared_ptr made here is kept alive only by the completion handlers that start() and
        // the later steps queue.
        if (tls)
            std::make_shared<Connection<beast::ssl_stream<beast::tcp_stream>>>(shared, std::move(*slot), peer, allowed,
                                                                               std::move(socket), *tls)
                ->start();
        else
            std::make_shared<Connection<beast::tcp_stream>>(shared, std::move(*slot), peer, allowed, std::move(socket))
                ->start();
    }
};

HttpTransport::HttpTransport(const WebConfig &config, Handler handler, LogSink log)
    : d(std::make_unique<Impl>(config, std::move(handler), std::move(log)))
{
}

HttpTransport::~HttpTransport()
{
    // Stopping first joins the I/O thread and the workers before Impl is destroyed.
    stop();
}

bool HttpTransport::listen(QString *error)
{
    // The certificate is loaded before binding, so a bad certificate never opens the port.
    if (!d->loadCertificate(error) || !d->bind(error))
        return false;
    d->shared.pool = std::make_unique<WorkerPool>(d->shared.config.threads, d->shared.config.maxQueuedRequests);
    d->acceptRetry.emplace(*d->io);
    // The workers post their answers here even while no socket waits.
    d->keepRunning.emplace(d->io->get_executor());
    d->accept();
    // The I/O thread starts last, once the first accept is queued.
    d->ioThread = std::thread([this] { d->io->run(); });
    return true;
}

quint16 HttpTransport::port() const
{
    return d->boundPort;
}

void HttpTransport::stop()
{
    // Not started yet or already stopped: returns at once, which makes the destructor's call after
    // an explicit stop() a no-op.
    if (!d->ioThread.joinable())
        return;
    d->shared.stopping = true;
    // The acceptor and the retry timer are used only on the I/O thread, so closing and cancelling
    // them is posted there.
    asio::post(*d->io, [this] {
        beast::error_code ignored;
        d->acceptor->close(ignored);
        d->acceptRetry->cancel();
    });
    QElapsedTimer waited;
    waited.start();
    // Polls every 5 ms for up to 5 s. Answers still pending after that are cut off when the loop
    // stops.
    while (d->shared.answering > 0 && waited.elapsed() < kStopGrace.count())
        std::this_thread::sleep_for(Milliseconds(5));
    // The loop must be stopped before the thread can be joined, because the work guard would
    // otherwise keep run() going.
    d->io->stop();
    d->ioThread.join();
    d->shared.pool.reset(); // the handlers still running finish first
    d->keepRunning.reset();
    d->acceptRetry.reset();
    d->acceptor.reset();
    d->io.reset(); // drops the connections that are left
}

} // namespace qx::web
