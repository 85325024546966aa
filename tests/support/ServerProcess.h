#pragma once

#include <sys/types.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// A real quizworld-services started by a test on 127.0.0.1 (a free port) over a data directory,
// and a plain blocking HTTP call to it.
namespace qw::test {

class ServerProcess {
  public:
    // Starts the server and waits until it listens; `config` (if not null) is written to a file
    // and passed with --config; `options` go on its command line as they are (as "--store" and
    // a store); `openFileLimit` (when > 0) is the most files the server may hold open.
    ServerProcess(const std::filesystem::path& dataDir, const nlohmann::json& config = nullptr,
                  const std::vector<std::string>& options = {}, int openFileLimit = 0);
    pid_t pid() const { return pid_; }
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;

    const std::string& url() const { return url_; }
    void Kill9();
    // SIGTERM and wait; the exit status.
    int Stop();

  private:
    pid_t pid_ = -1;
    std::string url_;
};

struct Reply {
    long status = 0;
    nlohmann::json body;
    std::string text;
    std::string retryAfter, allow;
};

// A signed-in player as a test holds it.
struct Player {
    std::string id, token;
};
// A device credential of the form the service accepts, a different one for each `n`.
std::string Credential(int n);

// Blocking HTTP on one curl handle per thread; a `token` goes out as a Bearer token. A transport
// failure gives status 0.
Reply Call(const std::string& method, const std::string& url, const std::string& body = "",
           const std::string& token = "");

}  // namespace qw::test
