#include "services/HttpServer.h"

// Boost 1.74's Asio uses std::exchange without including <utility>.
#include <utility>

#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <charconv>
#include <mutex>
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

struct HttpServer::Impl {
    Api& api;
    const ServiceConfig& config;
    net::io_context io;
    tcp::acceptor acceptor;
    std::atomic<bool> stopping{false};
    std::mutex connectionsLock;
    std::set<std::shared_ptr<Connection>> connections;

    Impl(Api& a, const ServiceConfig& c, const tcp::endpoint& endpoint)
        : api(a), config(c), acceptor(io) {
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

    void Accept();
    void Adopt(tcp::socket socket);
    void Forget(const std::shared_ptr<Connection>& c) {
        std::lock_guard guard(connectionsLock);
        connections.erase(c);
    }
};

// One client connection: reads a request, answers it, and reads the next while the client
// keeps the connection alive. Everything runs on the connection's strand.
class Connection : public std::enable_shared_from_this<Connection> {
  public:
    Connection(HttpServer::Impl& server, tcp::socket socket)
        : server_(server), stream_(std::move(socket)) {
        boost::system::error_code ec;
        auto remote = stream_.socket().remote_endpoint(ec);
        address_ = ec ? "unknown" : remote.address().to_string();
    }

    void Start() {
        net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->Read(); });
    }

    // Closes the connection if it is waiting for a request; one being answered closes after it.
    void StopWhenIdle() {
        net::post(stream_.get_executor(), [self = shared_from_this()] {
            if (self->reading_) self->Close();
        });
    }

  private:
    void Read() {
        if (server_.stopping) return Close();
        parser_.emplace();
        LimitParser(*parser_, server_.config);
        stream_.expires_after(std::chrono::seconds(server_.config.readTimeoutSeconds));
        reading_ = true;
        http::async_read(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        reading_ = false;
        if (ec == http::error::end_of_stream || ec == net::error::operation_aborted ||
            ec == net::error::connection_reset || ec == net::error::eof)
            return Close();
        if (ec == beast::error::timeout) {
            // The stream has closed the socket already, so a slow client hears nothing more; a
            // client that sent part of a request is counted, an idle keep-alive one is not.
            if (buffer_.size() > 0 || parser_->got_some()) server_.api.Reject(SlowRequest());
            return Close();
        }
        if (ec) return Reply(server_.api.Reject(ParseRejection(ec, server_.config)), false);

        const auto& request = parser_->get();
        Reply(server_.api.Handle(ToApiRequest(request, address_)), request.keep_alive(),
              request.version());
    }

    void Reply(const ApiResponse& answer, bool keepAlive, unsigned version = 11) {
        auto response = std::make_shared<http::response<http::string_body>>(
            static_cast<http::status>(answer.status), version);
        response->set(http::field::server, "quizworld-services");
        response->set(http::field::content_type, answer.contentType);
        if (answer.retryAfter > 0)
            response->set(http::field::retry_after, std::to_string(answer.retryAfter));
        if (!answer.allow.empty()) response->set(http::field::allow, answer.allow);
        response->body() = answer.body;
        response->keep_alive(keepAlive && !server_.stopping);
        response->prepare_payload();
        stream_.expires_after(std::chrono::seconds(server_.config.readTimeoutSeconds));
        http::async_write(stream_, *response,
                          [self = shared_from_this(), response](beast::error_code ec, std::size_t) {
                              if (ec) return self->Close();
                              if (!response->keep_alive()) return self->Drain();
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
            stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
            stream_.expires_after(std::chrono::seconds(2));
        }
        stream_.async_read_some(net::buffer(discard_),
                                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                    if (ec) return self->Close();
                                    self->Drain();
                                });
    }

    void Close() {
        if (closed_) return;
        closed_ = true;
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.close();
        server_.Forget(shared_from_this());
    }

    HttpServer::Impl& server_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<RequestParser> parser_;
    std::string address_;
    bool reading_ = false;
    bool closed_ = false;
    bool drained_ = false;
    std::array<char, 4096> discard_{};
};

void HttpServer::Impl::Adopt(tcp::socket socket) {
    boost::system::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    auto c = std::make_shared<Connection>(*this, std::move(socket));
    {
        std::lock_guard guard(connectionsLock);
        connections.insert(c);
    }
    c->Start();
}

void HttpServer::Impl::Accept() {
    acceptor.async_accept(net::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
        if (ec) {
            if (!acceptor.is_open() || stopping) return;
        } else {
            Adopt(std::move(socket));
            // Takes every connection already waiting: one accept per turn of the queue would
            // leave a burst of new clients (a class starting at once) unanswered for seconds.
            for (int i = 0; i < 1024 && !stopping; ++i) {
                tcp::socket next(net::make_strand(io));
                boost::system::error_code again;
                acceptor.accept(next, again);
                if (again) break;
                Adopt(std::move(next));
            }
        }
        if (!stopping) Accept();
    });
}

HttpServer::HttpServer(Api& api, const ServiceConfig& config, const std::string& listen)
    : impl_(std::make_unique<Impl>(api, config, ParseListen(listen))) {}

HttpServer::~HttpServer() = default;

int HttpServer::port() const {
    return impl_->acceptor.local_endpoint().port();
}

void HttpServer::Run(int threads) {
    impl_->Accept();
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back([this] { impl_->io.run(); });
    impl_->io.run();
    for (auto& t : pool) t.join();
}

void HttpServer::Stop() {
    net::post(impl_->io, [impl = impl_.get()] {
        if (impl->stopping.exchange(true)) return;
        boost::system::error_code ignored;
        impl->acceptor.close(ignored);
        std::vector<std::shared_ptr<Connection>> open;
        {
            std::lock_guard guard(impl->connectionsLock);
            open.assign(impl->connections.begin(), impl->connections.end());
        }
        for (auto& c : open) c->StopWhenIdle();
    });
}

}  // namespace qw::services
