/*
 * Runs the services program as a child process and talks to it over HTTP. The constructor returns
 * only after the child has printed its address, so url() can be used at once. Kill9 and Stop both
 * reap the child and set pid_ to -1, which makes a later call or the destructor harmless. Call is
 * independent of the process object: it sends one request to a URL with libcurl and gathers the
 * outcome in a Reply.
 */
#include "ServerProcess.h"

#include <curl/curl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace qw::test {

ServerProcess::ServerProcess(const std::filesystem::path& dataDir, const nlohmann::json& config,
                             const std::vector<std::string>& options, int openFileLimit) {
    // Port 0 lets the server take a free port itself; the real one is read back from its first
    // line of output.
    std::vector<std::string> args = {QW_SERVICES_EXECUTABLE, "--listen", "127.0.0.1:0",
                                     "--data-dir", dataDir.string()};
    args.insert(args.end(), options.begin(), options.end());
    if (!config.is_null()) {
        // The directory has to exist first, as ofstream does not create one.
        std::filesystem::create_directories(dataDir);
        const auto file = dataDir / "config.json";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the child starts.
        std::ofstream(file) << config.dump();
        args.insert(args.end(), {"--config", file.string()});
    }
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // The child goes with the test: a test that aborts must not leave a server holding
        // the test runner's output pipe open.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        // Set in the child, so the test process keeps its own limit. The soft and hard limits are
        // equal, so an unprivileged server cannot raise it again.
        if (openFileLimit > 0) {
            const rlimit limit{static_cast<rlim_t>(openFileLimit),
                               static_cast<rlim_t>(openFileLimit)};
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent must drop its copy of the write end: with it open, the read below would never see
    // the end of the pipe if the child died before printing a line.
    close(out[1]);
    // The first line says where it listens: "... listening on http://127.0.0.1:PORT with ...".
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    close(out[0]);
    const auto at = line.find("http://");
    if (at == std::string::npos) throw std::runtime_error("the server did not start: " + line);
    url_ = line.substr(at, line.find(' ', at) - at);
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) Kill9();
}

void ServerProcess::Kill9() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

// Gives -1 when nothing is running and also when a signal ended the server, so 0 means a normal
// exit. It waits without a time limit.
int ServerProcess::Stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Credential(int n) {
    // The dash after the number keeps different n apart once the text is padded. For 7,
    // "device-7-" is 9 characters and 31 x's bring it to 40.
    std::string text = "device-" + std::to_string(n) + "-";
    text.resize(40, 'x');
    return text;
}

namespace {
std::size_t Append(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    // libcurl takes any other count than the one it passed in as a failure and aborts the
    // transfer.
    return size * count;
}
// libcurl passes one header line per call, line break included. Lines other than the two wanted
// are accepted and ignored.
std::size_t Header(char* data, std::size_t size, std::size_t count, void* out) {
    std::string line(data, size * count);
    auto& reply = *static_cast<Reply*>(out);
    // Names are compared without regard to case. "retry-after: 5\r\n" has a prefix of 13
    // characters and its last useful one at index 13, so 13 + 1 - 13 = 1 character, "5", is
    // returned.
    auto value = [&](const char* name) {
        const std::string prefix = std::string(name) + ": ";
        if (line.size() > prefix.size() &&
            strncasecmp(line.c_str(), prefix.c_str(), prefix.size()) == 0)
            return line.substr(prefix.size(), line.find_last_not_of("\r\n") + 1 - prefix.size());
        return std::string();
    };
    if (auto v = value("Retry-After"); !v.empty()) reply.retryAfter = v;
    if (auto v = value("Allow"); !v.empty()) reply.allow = v;
    return size * count;
}
}  // namespace

Reply Call(const std::string& method, const std::string& url, const std::string& body,
           const std::string& token) {
    thread_local struct Handle {
        CURL* curl = curl_easy_init();
        ~Handle() { curl_easy_cleanup(curl); }
    } handle;
    CURL* curl = handle.curl;
    // Clears the options of the last call, which still point at its Reply and freed header list,
    // but keeps open connections for reuse.
    curl_easy_reset(curl);
    Reply reply;
    // A name with nothing after the colon removes that header, so a larger body is sent without
    // waiting for a "100 Continue".
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    if (!token.empty())
        headers = curl_slist_append(headers, ("Authorization: Bearer " + token).c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    // Keeps libcurl from using signals for time-outs, which would not suit calls from several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (method != "GET") {
        // libcurl keeps only the pointer, so body must live until the transfer ends. For GET the
        // body argument is ignored.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.text);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, Header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply);
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_slist_free_all(headers);
    // With exceptions off, a reply that is not JSON gives a discarded value and no throw; text
    // still holds it as received.
    reply.body = nlohmann::json::parse(reply.text, nullptr, false);
    return reply;
}

}  // namespace qw::test
