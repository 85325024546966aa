/*
 * Serves canned raw responses from a background thread that starts in the constructor and blocks
 * in accept between clients. The destructor wakes that accept by shutting the listener down, then
 * joins. Response builds text in the form that the callback has to return.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace qw::test {

// A one-connection-at-a-time HTTP server on 127.0.0.1: reads one request (headers and a
// Content-Length body) and writes what `answer` returns for it (the raw request in, the raw
// response out). Just enough to see what the client sends and how it reads an answer.
class TinyServer {
  public:
    explicit TinyServer(std::function<std::string(const std::string&)> answer)
        : answer_(std::move(answer)) {
        // The port is left at zero for the kernel to choose; it is read back before the thread
        // starts, so Url works once the constructor returns.
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 8);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~TinyServer() {
        stop_ = true;
        // On Linux this makes a blocked accept fail, so Serve returns; without it the join could
        // wait for a client that never comes.
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    void Serve() {
        while (!stop_) {
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            std::string request;
            char buffer[4096];
            while (true) {
                const auto end = request.find("\r\n\r\n");
                if (end != std::string::npos) {
                    std::size_t length = 0;
                    // The 16 is the length of "Content-Length: ". The match is case-sensitive, and
                    // stoul stops at the line break after the number.
                    if (auto at = request.find("Content-Length: "); at != std::string::npos)
                        length = std::stoul(request.substr(at + 16));
                    if (request.size() >= end + 4 + length) break;
                }
                const auto got = recv(client, buffer, sizeof buffer, 0);
                // A client that closes early still has what it sent passed to the callback, so
                // that may be a partial or empty request.
                if (got <= 0) break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
            // Runs on the server thread, so data it shares with the test needs its own
            // synchronisation.
            const std::string response = answer_(request);
            send(client, response.data(), response.size(), MSG_NOSIGNAL);
            close(client);
        }
    }

    std::function<std::string(const std::string&)> answer_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Each header line in extra must end with "\r\n", since the blank line follows directly.
// Response(429, "{}", "Retry-After: 1\r\n") gets a Content-Length of 2.
inline std::string Response(int status, const std::string& body, const std::string& extra = "") {
    return "HTTP/1.1 " + std::to_string(status) +
           " X\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
           extra + "\r\n" + body;
}

}  // namespace qw::test
