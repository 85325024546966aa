/*
 * Runs redis-server as a child process and decides when it is ready by talking to it. Start calls
 * Launch, which forks, executes the server and polls Answers until the child itself replies or a
 * deadline passes. pid_ is the state the methods share: above zero there is a child to signal, and
 * -1 means there is none. Kill9 followed by Start gives a restart on the same port and directory.
 */
#include "RedisProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace qw::test {
namespace {

// Takes the first match in PATH order and skips empty entries. An empty result means that nothing
// executable was found, which is what Available tests.
std::string Executable() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = dir + "/redis-server";
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// Binding with port zero makes the kernel choose a port, and getsockname reads it. The socket is
// closed again so that the server can bind the same number.
int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(s);
        throw std::runtime_error("no free port for redis-server");
    }
    close(s);
    return ntohs(address.sin_port);
}

// True once the Redis of process `pid` answers PING with PONG (not LOADING) on `port`. Asking
// for its process id tells it from another test's server that took the same port first (the
// port is chosen free, but only until someone binds it).
bool Answers(int port, pid_t pid) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Limits each recv to one second, so a server that accepts and stays silent cannot keep Launch
    // from checking its deadline.
    timeval wait{1, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string answer;
    // Both commands go out in one send; Redis replies in order, so the answer to PING comes first
    // and the INFO text after it.
    const std::string ask = "PING\r\nINFO server\r\n";
    const std::string key = "process_id:";
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        send(s, ask.data(), ask.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(ask.size())) {
        char buffer[4096];
        ssize_t got;
        while (answer.size() < 65536 && (got = recv(s, buffer, sizeof buffer, 0)) > 0) {
            answer.append(buffer, static_cast<std::size_t>(got));
            const auto at = answer.find(key);
            // Waits for the end of the line as well as the key: a read could stop at
            // "process_id:12" when the id is 1234.
            if (at != std::string::npos && answer.find("\r\n", at) != std::string::npos) break;
        }
    }
    close(s);
    const auto at = answer.find(key);
    // rfind with position 0 matches only at the very start, so "+PONG" further on does not count.
    if (answer.rfind("+PONG\r\n", 0) != 0 || at == std::string::npos) return false;
    return std::atol(answer.c_str() + at + key.size()) == pid;
}

}  // namespace

bool RedisProcess::Available() {
    return !Executable().empty();
}

// Start may throw here, and then the destructor does not run; a failed Launch has by then reaped
// its child and set pid_ back to -1.
RedisProcess::RedisProcess(const std::filesystem::path& dir, bool durable)
    : dir_(dir), durable_(durable), port_(FreePort()) {
    std::filesystem::create_directories(dir_);
    Start();
}

RedisProcess::~RedisProcess() {
    Kill9();
}

void RedisProcess::Start() {
    // Starting a running server does nothing.
    if (pid_ > 0) return;
    // A first start whose port another server took meanwhile tries again on another one; a
    // restart keeps its port, which the clients know.
    for (int attempt = 0;; ++attempt) {
        std::string fault;
        if (Launch(fault)) break;
        // A first start gets at most five launches, attempts 0 to 4, with a new port before each
        // retry. A restart gets one.
        if (started_ || attempt == 4)
            throw std::runtime_error("redis-server did not start on port " + std::to_string(port_) +
                                     ":\n" + fault);
        port_ = FreePort();
    }
    started_ = true;
}

bool RedisProcess::Launch(std::string& fault) {
    // The arguments are built before the fork, so the child only has to point at them.
    // "--daemonize no" keeps the server in the forked process; otherwise pid_ would not match the
    // id that Answers reads.
    std::vector<std::string> args = {Executable(),
                                     "--port",
                                     std::to_string(port_),
                                     "--bind",
                                     "127.0.0.1",
                                     "--dir",
                                     dir_.string(),
                                     "--save",
                                     "",
                                     "--appendonly",
                                     durable_ ? "yes" : "no",
                                     "--appendfsync",
                                     durable_ ? "always" : "everysec",
                                     "--daemonize",
                                     "no"};
    const std::string log = (dir_ / "redis.log").string();
    // Taken before the fork so the child can tell whether its parent died before prctl took
    // effect, in which case no death signal would come. Linux ties that signal to the thread that
    // forked, so that thread must outlive the server.
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // The child goes with the test: a test that aborts must not leave a server holding
        // the test runner's output pipe open.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        // Appends, so the log, and with it the fault text, also holds the output of earlier starts
        // in this directory.
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit leaves out the exit handlers and stream buffers
        // copied from the test process.
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Answers(port_, pid_)) {
        int status = 0;
        // WNOHANG makes this a check without waiting. It also reaps a child that has ended, so its
        // id may be reused and must not be signalled; only a child still running at the deadline
        // goes to Kill9.
        const bool ended = waitpid(pid_, &status, WNOHANG) == pid_;
        if (ended || std::chrono::steady_clock::now() > deadline) {
            if (ended)
                pid_ = -1;
            else
                Kill9();
            std::ifstream in(log);
            std::stringstream text;
            text << in.rdbuf();
            fault = text.str();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void RedisProcess::Kill9() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    kill(pid_, SIGCONT);  // a frozen one too
    // Waits until the process is really gone, so a following Start finds the port and files
    // released.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void RedisProcess::Freeze() {
    // The guard matters: kill with -1 would signal every process the test may signal.
    if (pid_ > 0) kill(pid_, SIGSTOP);
}

void RedisProcess::Thaw() {
    if (pid_ > 0) kill(pid_, SIGCONT);
}

}  // namespace qw::test
