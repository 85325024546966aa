/*
 * Answers HTTP requests from one background thread, so a test can point a real client at it and
 * look at what arrived. Serve accepts a connection, Handle reads one whole request, stores it,
 * asks the handler for a response and sends it, and Serve then closes the connection. The stored
 * requests are shared with the test's thread under mutex_. The stopping_ flag is checked in every
 * waiting loop, which lets the destructor end the thread in the middle of a read or a delay.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>

namespace qw::test {
namespace {
// The cast to unsigned char matters: tolower is undefined for a negative char other than EOF.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A value of only spaces and tabs becomes empty. The trailing set also holds "\r".
std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}
}  // namespace

LocalHttpServer::LocalHttpServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) throw std::runtime_error("cannot open a socket");
    const int yes = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The port stays zero, so the kernel picks a free one at bind; getsockname then writes the
    // chosen port back into the same struct.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(listener_);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    // Started last, because Serve uses listener_ as soon as it runs.
    thread_ = std::thread([this] { Serve(); });
}

LocalHttpServer::~LocalHttpServer() {
    // The flag must be set before the join, or the join would never return. The listener closes
    // only after it, while no thread is polling the descriptor.
    stopping_ = true;
    thread_.join();
    close(listener_);
}

std::string LocalHttpServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<LocalHttpServer::Request> LocalHttpServer::Requests() const {
    // Returns a copy, so the caller can walk it while the server thread adds more.
    std::lock_guard lock(mutex_);
    return requests_;
}

void LocalHttpServer::Serve() {
    // Polls, so the destructor's flag ends the loop without a connection to wake it.
    while (!stopping_) {
        pollfd ready{listener_, POLLIN, 0};
        // Wakes at least every 20 ms to look at stopping_ again; a time-out and an error are
        // treated alike.
        if (poll(&ready, 1, 20) <= 0) continue;
        const int client = accept(listener_, nullptr, nullptr);
        if (client < 0) continue;
        Handle(client);
        close(client);
    }
}

void LocalHttpServer::Handle(int client) {
    std::string data;
    char buffer[4096];
    std::size_t headerEnd = std::string::npos, bodyLength = 0;
    Request request;
    while (!stopping_) {
        // The headers are parsed once, on the first pass that finds the blank line; later passes
        // only wait for the rest of the body.
        if (headerEnd == std::string::npos &&
            (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
            std::size_t lineEnd = data.find("\r\n");
            const std::string first = data.substr(0, lineEnd);
            const auto space = first.find(' ');
            request.method = first.substr(0, space);
            // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 10 - 3 -
            // 1 = 6 characters "/a?b=1".
            request.target = first.substr(space + 1, first.find(' ', space + 1) - space - 1);
            // lineEnd is the line break before the header being read. The last header ends at
            // headerEnd itself, which stops the loop; a request without headers never enters it.
            while (lineEnd < headerEnd) {
                const std::size_t next = data.find("\r\n", lineEnd + 2);
                const std::string line = data.substr(lineEnd + 2, next - lineEnd - 2);
                if (const auto colon = line.find(':'); colon != std::string::npos)
                    request.headers[Lower(line.substr(0, colon))] = Trim(line.substr(colon + 1));
                lineEnd = next;
            }
            if (auto it = request.headers.find("content-length"); it != request.headers.end())
                bodyLength = std::stoul(it->second);
        }
        // The 4 is the blank line's "\r\n\r\n". With headerEnd at 60 and a Content-Length of 5 the
        // request is complete at 69 bytes; without that header the body counts as empty.
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + bodyLength) break;
        pollfd ready{client, POLLIN, 0};
        if (poll(&ready, 1, 20) <= 0) continue;
        const auto got = recv(client, buffer, sizeof buffer, 0);
        // A client that closes or fails before its request is complete gets no answer and is not
        // recorded.
        if (got <= 0) return;
        data.append(buffer, static_cast<std::size_t>(got));
    }
    if (headerEnd == std::string::npos) return;
    request.body = data.substr(headerEnd + 4, bodyLength);
    {
        // Recorded before the handler runs, so a client that has its answer will find its request
        // in Requests(). The lock ends before the handler is called, so the handler may call
        // Requests() without a deadlock.
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    const Response response = handler_(request);
    const auto until = std::chrono::steady_clock::now() + response.delay;
    // Sleeps in short steps, so a long delay does not hold up the destructor.
    while (!stopping_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " +
                            Reason(response.status) + "\r\nContent-Type: " + response.contentType +
                            "\r\nContent-Length: " + std::to_string(response.body.size()) +
                            "\r\nConnection: close\r\n\r\n" + response.body;
    // MSG_NOSIGNAL turns a write to a client that has already hung up into an error; the default
    // SIGPIPE would end the test process.
    send(client, out.data(), out.size(), MSG_NOSIGNAL);
}

}  // namespace qw::test
