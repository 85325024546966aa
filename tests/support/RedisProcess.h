#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

// A real redis-server started by a test on 127.0.0.1 (a free port), keeping its files in a
// directory of the test's, and able to be stopped, killed and started again on the same port
// and files.
namespace qw::test {

class RedisProcess {
  public:
    // Whether redis-server is installed here; the tests of the Redis store skip without it.
    static bool Available();
    static constexpr const char* kMissing =
        "redis-server is not installed (scripts/setup.sh installs it), so the Redis store is not "
        "tested here";

    // Starts it and waits until it answers; `durable` turns on the append-only file with an
    // fsync for every write.
    explicit RedisProcess(const std::filesystem::path& dir, bool durable = true);
    ~RedisProcess();
    RedisProcess(const RedisProcess&) = delete;

    std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_) + "/0"; }
    int port() const { return port_; }
    void Start();
    void Kill9();
    // SIGSTOP and SIGCONT: a server that takes connections and never answers, then answers again.
    void Freeze();
    void Thaw();

  private:
    // One try at starting the server on port_: false, with its log in `fault`, when it ended or
    // did not answer in time.
    bool Launch(std::string& fault);
    std::filesystem::path dir_;
    bool durable_;
    int port_ = 0;
    bool started_ = false;  // once started, a restart keeps the port
    pid_t pid_ = -1;
};

}  // namespace qw::test
