#include "services/HttpServer.h"

// Boost 1.74's Asio uses std::exchange without including <utility>.
#include <utility>

#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <charconv>
#include <chrono>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace qw::services {
namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

tcp::endpoint ParseListen(const std::string& listen) {
    const auto colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0)
        throw std::runtime_error("--listen needs ADDR:PORT, got \"" + listen + "\"");
    std::string host = listen.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    int port = -1;
    const std::string portText = listen.substr(colon + 1);
    auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (error != std::errc() || end != portText.data() + portText.size() || port < 0 ||
        port > 65535)
        throw std::runtime_error("--listen needs a port from 0 to 65535, got \"" + listen + "\"");
    boost::system::error_code ec;
    const auto address = net::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
    if (ec) throw std::runtime_error("--listen needs a numeric address, got \"" + host + "\"");
    return {address, static_cast<unsigned short>(port)};
}

using RequestParser = http::request_parser<http::string_body>;

void LimitParser(RequestParser& parser, const ServiceConfig& config) {
    parser.body_limit(config.maxBodyBytes);
    parser.header_limit(static_cast<std::uint32_t>(config.maxHeaderBytes));
}

// The refusal for a request the parser turned down.
ServiceError ParseRejection(beast::error_code ec, const ServiceConfig& config) {
    if (ec == http::error::body_limit)
        return ServiceError(
            413, "body_too_large",
            "the body is larger than " + std::to_string(config.maxBodyBytes) + " bytes");
    if (ec == http::error::header_limit)
        return ServiceError(431, "headers_too_large", "the request headers are too large");
    return ServiceError(400, "bad_request", "the request is not valid HTTP/1.1");
}

ServiceError SlowRequest() {
    return ServiceError(408, "request_timeout", "the request came too slowly");
}

ApiRequest ToApiRequest(const http::request<http::string_body>& request,
                        const std::string& address) {
    ApiRequest in;
    in.method = std::string(request.method_string());
    in.target = std::string(request.target());
    in.authorization = std::string(request[http::field::authorization]);
    in.body = request.body();
    in.clientAddress = address;
    return in;
}

}  // namespace

ApiResponse AnswerRequestBytes(Api& api, const ServiceConfig& config, std::string_view bytes,
                               const std::string& clientAddress) {
    RequestParser parser;
    LimitParser(parser, config);
    parser.eager(true);
    beast::error_code ec;
    while (!parser.is_done() && !bytes.empty()) {
        const std::size_t used = parser.put(net::buffer(bytes.data(), bytes.size()), ec);
        bytes.remove_prefix(used);
        if (ec == http::error::need_more) {
            ec = {};
            if (used == 0) break;
        } else if (ec) {
            return api.Reject(ParseRejection(ec, config));
        }
    }
    // What a connection that stops sending before the request is whole gets after its time-out.
    if (!parser.is_done()) return api.Reject(SlowRequest());
    return api.Handle(ToApiRequest(parser.get(), clientAddress));
}

class Connection;
using Socket = tcp::socket::rebind_executor<net::io_context::executor_type>::other;
using Clock = std::chrono::steady_clock;

// One thread's share of the connections. Each thread runs an io_context of its own, so a
// request never waits for a lock another thread holds, and one timer a thread closes every
// connection whose read or write ran past its time (cheaper than a timer per request).
struct Worker {
    net::io_context io{1};
    net::steady_timer sweep{io};
    std::set<std::shared_ptr<Connection>> connections;  // touched by this worker's thread only
};

struct HttpServer::Impl {
    Api& api;
    const ServiceConfig& config;
    std::vector<std::unique_ptr<Worker>> workers;  // the first one also accepts
    tcp::acceptor acceptor;
    // After a failed accept (out of file handles, say) the next one waits for this timer: the
    // waiting client stays queued, and retrying at once would only spin the accepting thread.
    net::steady_timer acceptPause;
    std::atomic<bool> stopping{false};
    std::size_t nextWorker = 0;  // used by the accepting thread only

    static std::vector<std::unique_ptr<Worker>> FirstWorker() {
        std::vector<std::unique_ptr<Worker>> first;
        first.push_back(std::make_unique<Worker>());
        return first;
    }

    Impl(Api& a, const ServiceConfig& c, const tcp::endpoint& endpoint)
        : api(a),
          config(c),
          workers(FirstWorker()),
          acceptor(workers.front()->io),
          acceptPause(workers.front()->io) {
        boost::system::error_code ec;
        acceptor.open(endpoint.protocol(), ec);
        if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
        if (!ec) acceptor.bind(endpoint, ec);
        if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
        // Synchronous accepts say "would block" instead of waiting (see Accept).
        if (!ec) acceptor.non_blocking(true, ec);
        if (ec)
            throw std::runtime_error("cannot listen on " + endpoint.address().to_string() + ":" +
                                     std::to_string(endpoint.port()) + ": " + ec.message());
    }

    Worker& NextWorker() { return *workers[nextWorker++ % workers.size()]; }
    void Accept();
    void Adopt(Worker& worker, Socket socket);
    void Sweep(Worker& worker);
};

// One client connection: reads a request, answers it, and reads the next while the client
// keeps the connection alive. Everything runs on its worker's thread.
class Connection : public std::enable_shared_from_this<Connection> {
  public:
    Connection(HttpServer::Impl& server, Worker& worker, Socket socket)
        : server_(server), worker_(worker), socket_(std::move(socket)) {
        boost::system::error_code ec;
        auto remote = socket_.remote_endpoint(ec);
        address_ = ec ? "unknown" : remote.address().to_string();
    }

    void Start() { Read(); }

    // Closes the connection if it is waiting for a request; one being answered closes after it.
    void StopWhenIdle() {
        if (reading_) Close();
    }

    bool Late(Clock::time_point now) const { return !closed_ && now > deadline_; }
    void TimeOut() {
        timedOut_ = true;
        Close();
    }

  private:
    void Expire(std::chrono::seconds after) { deadline_ = Clock::now() + after; }

    void Read() {
        if (server_.stopping) return Close();
        parser_.emplace();
        LimitParser(*parser_, server_.config);
        Expire(std::chrono::seconds(server_.config.readTimeoutSeconds));
        reading_ = true;
        http::async_read(
            socket_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        reading_ = false;
        if (ec && timedOut_) {
            // The socket is closed already, so a slow client hears nothing more; a client that
            // sent part of a request is counted, an idle keep-alive one is not.
            if (buffer_.size() > 0 || parser_->got_some()) server_.api.Reject(SlowRequest());
            return Close();
        }
        if (ec == http::error::end_of_stream || ec == net::error::operation_aborted ||
            ec == net::error::connection_reset || ec == net::error::eof)
            return Close();
        if (ec) return Reply(server_.api.Reject(ParseRejection(ec, server_.config)), false);

        const auto& request = parser_->get();
        Reply(server_.api.Handle(ToApiRequest(request, address_)), request.keep_alive(),
              request.version());
    }

    void Reply(ApiResponse answer, bool keepAlive, unsigned version = 11) {
        auto& response = response_.emplace(static_cast<http::status>(answer.status), version);
        response.set(http::field::server, "quizworld-services");
        response.set(http::field::content_type, answer.contentType);
        if (answer.retryAfter > 0)
            response.set(http::field::retry_after, std::to_string(answer.retryAfter));
        if (!answer.allow.empty()) response.set(http::field::allow, answer.allow);
        response.body() = std::move(answer.body);
        response.keep_alive(keepAlive && !server_.stopping);
        response.prepare_payload();
        Expire(std::chrono::seconds(server_.config.readTimeoutSeconds));
        http::async_write(socket_, response,
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec) return self->Close();
                              if (!self->response_->keep_alive()) return self->Drain();
                              self->Read();
                          });
    }

    // Reads what the client still sends, then closes: closing with unread bytes would reset the
    // connection and could lose the answer just written (a 413 or a 431) before the client reads
    // it.
    void Drain() {
        if (!drained_) {
            drained_ = true;
            beast::error_code ignored;
            socket_.shutdown(tcp::socket::shutdown_send, ignored);
            Expire(std::chrono::seconds(2));
        }
        socket_.async_read_some(net::buffer(discard_),
                                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                    if (ec) return self->Close();
                                    self->Drain();
                                });
    }

    void Close() {
        if (closed_) return;
        closed_ = true;
        beast::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_send, ignored);
        socket_.close(ignored);
        worker_.connections.erase(shared_from_this());
    }

    HttpServer::Impl& server_;
    Worker& worker_;
    Socket socket_;
    beast::flat_buffer buffer_;
    std::optional<RequestParser> parser_;
    std::optional<http::response<http::string_body>> response_;
    std::string address_;
    Clock::time_point deadline_ = Clock::time_point::max();
    bool reading_ = false;
    bool closed_ = false;
    bool drained_ = false;
    bool timedOut_ = false;
    std::array<char, 4096> discard_{};
};

void HttpServer::Impl::Adopt(Worker& worker, Socket socket) {
    boost::system::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    net::post(worker.io, [this, &worker, socket = std::move(socket)]() mutable {
        auto c = std::make_shared<Connection>(*this, worker, std::move(socket));
        worker.connections.insert(c);
        c->Start();
    });
}

void HttpServer::Impl::Accept() {
    Worker& first = NextWorker();
    acceptor.async_accept(first.io, [this, &first](beast::error_code ec, Socket socket) {
        if (ec) {
            if (!acceptor.is_open() || stopping) return;
            acceptPause.expires_after(std::chrono::milliseconds(50));
            acceptPause.async_wait([this](beast::error_code waited) {
                if (!waited && !stopping) Accept();
            });
            return;
        } else {
            Adopt(first, std::move(socket));
            // Takes every connection already waiting: one accept per turn of the queue would
            // leave a burst of new clients (a class starting at once) unanswered for seconds.
            for (int i = 0; i < 1024 && !stopping; ++i) {
                Worker& next = NextWorker();
                boost::system::error_code again;
                Socket another = acceptor.accept(next.io, again);
                if (again) break;
                Adopt(next, std::move(another));
            }
        }
        if (!stopping) Accept();
    });
}

void HttpServer::Impl::Sweep(Worker& worker) {
    worker.sweep.expires_after(std::chrono::milliseconds(250));
    worker.sweep.async_wait([this, &worker](beast::error_code ec) {
        if (ec) return;
        const auto now = Clock::now();
        std::vector<std::shared_ptr<Connection>> late;
        for (const auto& c : worker.connections)
            if (c->Late(now)) late.push_back(c);
        for (const auto& c : late) c->TimeOut();
        // After a stop the worker ends once its last connection has closed.
        if (!stopping || !worker.connections.empty()) Sweep(worker);
    });
}

HttpServer::HttpServer(Api& api, const ServiceConfig& config, const std::string& listen)
    : impl_(std::make_unique<Impl>(api, config, ParseListen(listen))) {}

HttpServer::~HttpServer() = default;

int HttpServer::port() const {
    return impl_->acceptor.local_endpoint().port();
}

void HttpServer::Run(int threads) {
    while (static_cast<int>(impl_->workers.size()) < threads)
        impl_->workers.push_back(std::make_unique<Worker>());
    for (auto& worker : impl_->workers) impl_->Sweep(*worker);
    impl_->Accept();
    std::vector<std::thread> pool;
    for (std::size_t i = 1; i < impl_->workers.size(); ++i)
        pool.emplace_back([worker = impl_->workers[i].get()] { worker->io.run(); });
    impl_->workers.front()->io.run();
    for (auto& t : pool) t.join();
}

// Runs on the accepting worker, so it sees every worker Run made.
void HttpServer::Stop() {
    net::post(impl_->workers.front()->io, [impl = impl_.get()] {
        if (impl->stopping.exchange(true)) return;
        boost::system::error_code ignored;
        impl->acceptor.close(ignored);
        impl->acceptPause.cancel();
        for (auto& worker : impl->workers)
            net::post(worker->io, [worker = worker.get()] {
                std::vector<std::shared_ptr<Connection>> open(worker->connections.begin(),
                                                              worker->connections.end());
                for (auto& c : open) c->StopWhenIdle();
            });
    });
}

}  // namespace qw::services
