// The services server under load, beside nginx serving the same JSON bytes as static files:
// wrk against the top-100 fetch and the own-rank fetch at 1, 64 and 1000 keep-alive connections.
// Then the stores side by side at 1000 connections: the SQLite file, and a durable Redis with one
// instance and with two (wrk drives each of the two with half the connections).
// Run by hand from the build tree (not in CI): build/bench/ServicesBench [--duration S]
// [--threads N] [--stores-only]. Needs wrk, nginx and redis-server (Debian's wrk, nginx-light and
// redis-server). Rate limits are off.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "services/Api.h"
#include "services/RedisStorage.h"
#include "services/SqliteStorage.h"

namespace fs = std::filesystem;
using namespace qw::services;

namespace {

// What one wrk run measured. The zero defaults also mean "not found in the output", so callers
// dividing by a figure have to check it first.
struct Load {
    double requestsPerSecond = 0;
    double p50Ms = 0, p99Ms = 0;
};

// Blocks until the command closes its output, collecting stdout only; a caller that also wants
// stderr redirects it inside the command, as Wrk does.
std::string Run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
    pclose(pipe);
    return out;
}

// Converts a wrk latency to milliseconds: 850 with "us" gives 0.85, 1.2 with "s" gives 1200, and
// "ms" passes through unchanged.
double Milliseconds(const std::string& value, const std::string& unit) {
    const double v = std::stod(value);
    if (unit == "us") return v / 1000;
    if (unit == "s") return v * 1000;
    return v;
}

// Builds one wrk command line, runs it to its end and picks the figures out of the text report. A
// run that yields no figures is printed to stderr and returned as zeros instead of thrown, so the
// remaining rows of the table still get measured.
Load Wrk(const std::string& url, const std::string& token, int connections, int threads,
         int seconds) {
    // wrk refuses to run with fewer connections than threads, so the single-connection run gets
    // one thread even when four were asked for.
    const int wrkThreads = std::max(1, std::min(connections, threads));
    std::string command = "wrk --latency -t" + std::to_string(wrkThreads) + " -c" +
                          std::to_string(connections) + " -d" + std::to_string(seconds) + "s";
    if (!token.empty()) command += " -H 'Authorization: Bearer " + token + "'";
    command += " '" + url + "' 2>&1";
    const std::string out = Run(command);
    Load load;
    std::smatch m;
    if (std::regex_search(out, m, std::regex(R"(Requests/sec:\s+([0-9.]+))")))
        load.requestsPerSecond = std::stod(m[1]);
    // The leading whitespace in the pattern makes it match the 50% row of the latency table and
    // not the tail of a figure such as 87.50% in the thread statistics.
    if (std::regex_search(out, m, std::regex(R"(\s50%\s+([0-9.]+)(us|ms|s))")))
        load.p50Ms = Milliseconds(m[1], m[2]);
    if (std::regex_search(out, m, std::regex(R"(\s99%\s+([0-9.]+)(us|ms|s))")))
        load.p99Ms = Milliseconds(m[1], m[2]);
    if (out.find("Non-2xx") != std::string::npos)
        std::fprintf(stderr, "ServicesBench: some answers were errors:\n%s\n", out.c_str());
    if (load.requestsPerSecond == 0)
        std::fprintf(stderr, "ServicesBench: wrk said:\n%s\n", out.c_str());
    return load;
}

// The kernel picks the port through a bind to port 0 in a short Python script; the result is 0 if
// Python cannot be run or prints no number.
int FreePort() {
    // Bound and let go: free a moment later for nginx.
    FILE* p = popen(
        "python3 -c 'import "
        "socket;s=socket.socket();s.bind((\"127.0.0.1\",0));print(s.getsockname()[1])'",
        "r");
    int port = 0;
    if (p && std::fscanf(p, "%d", &port) != 1) port = 0;
    if (p) pclose(p);
    return port;
}

// Starts a program without waiting for it, with stdout and stderr both going to `output`, which is
// where WaitForLine looks for the sign that it is ready. A program that cannot be executed still
// yields a pid here; its child just ends with status 127.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& output) {
    const pid_t pid = fork();
    if (pid == 0) {
        FILE* out = std::fopen(output.c_str(), "w");
        if (out) {
            dup2(fileno(out), 1);
            dup2(fileno(out), 2);
        }
        // execvp wants a null-terminated array of mutable pointers. They point into `args`, which
        // stays alive in the child until the exec replaces it.
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // _exit and not exit: the child holds a copy of the parent's stdio buffers, and exit would
        // flush that pending output a second time.
        _exit(127);
    }
    return pid;
}

void Stop(pid_t pid) {
    // A failed fork leaves -1 here, and kill with -1 or 0 would signal a whole set of processes
    // instead of one child.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    // Reaps the child and makes sure it has ended before the caller goes on, for instance to stop
    // the Redis it was using or delete its directory.
    waitpid(pid, nullptr, 0);
}

// Polls a log until a line contains `needle` and returns that line. The file is reopened and read
// from the top on each try, so it may not exist yet at first; after 100 tries 50 ms apart, about 5
// seconds, it throws.
std::string WaitForLine(const fs::path& file, const std::string& needle) {
    for (int i = 0; i < 100; ++i) {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line))
            if (line.find(needle) != std::string::npos) return line;
        usleep(50000);
    }
    throw std::runtime_error("no \"" + needle + "\" in " + file.string());
}

// 150 players on the board; the reader is in the middle of it. The reader's token, then the
// top-100 and own-rank bodies.
struct Seeded {
    std::string token, top100, ownRank;
};
// Fills the store in this process through the service itself, without HTTP. The service takes
// ownership of the storage and is destroyed on return, before main starts a server on the same
// store. The token has to be valid there too, as wrk sends it to that server.
Seeded Seed(std::unique_ptr<Storage> storage) {
    ServiceConfig config;
    config.rateLimits.enabled = false;
    Service service(config, std::move(storage));
    Api api(service);
    Seeded seeded;
    for (int i = 0; i < 150; ++i) {
        std::string credential = "bench-device-" + std::to_string(i);
        // Pads every credential to 40 characters; the names stay distinct, since "1xxx" and "10xx"
        // still differ after the number.
        credential.resize(40, 'x');
        const SessionGrant grant = service.SignInAnonymously(credential);
        service.Rename(grant.playerId, "Player" + std::to_string(i));
        // 37 and 400 share no factor, so the 150 scores are all different and spread over 30 to
        // 429 out of sign-in order; player 75 gets 30 + 2775 % 400 = 405.
        service.Submit(grant.playerId, "fastest_time", 30 + (i * 37) % 400);
        if (i == 75) seeded.token = grant.sessionToken;
    }
    auto get = [&](const std::string& target) {
        return api.Handle({"GET", target, "Bearer " + seeded.token, "", "bench"}).body;
    };
    seeded.top100 = get("/v1/leaderboards/fastest_time/scores?limit=100");
    seeded.ownRank = get("/v1/leaderboards/fastest_time/scores/me");
    return seeded;
}

// A quizworld-services on `store`; its base URL and process.
std::pair<std::string, pid_t> StartServer(const fs::path& server, const fs::path& dir,
                                          const std::string& name, const std::string& store,
                                          int threads) {
    const fs::path config = dir / "bench.json";
    std::ofstream(config) << R"({"rateLimits": {"enabled": false}})";
    const fs::path log = dir / (name + ".log");
    // Port 0 lets the kernel choose, so several instances can run at once; the real port is known
    // only from the log line awaited below.
    const pid_t pid =
        Spawn({server.string(), "--listen", "127.0.0.1:0", "--data-dir", dir.string(), "--config",
               config.string(), "--threads", std::to_string(threads), "--store", store},
              log);
    const std::string line = WaitForLine(log, "listening on http://");
    const auto at = line.find("http://");
    return {line.substr(at, line.find(' ', at) - at), pid};
}

// wrk against every base at once, the connections shared out; req/s summed, the worst p99.
Load WrkAll(const std::vector<std::string>& bases, const std::string& path,
            const std::string& token, int connections, int threads, int seconds) {
    // Sized before the threads start, so each one writes its own element and nothing reallocates;
    // the results are read only after the joins.
    std::vector<Load> loads(bases.size());
    std::vector<std::thread> runs;
    // With 1000 connections and 4 threads, two bases get 500 connections and 2 wrk threads each,
    // which keeps the total load equal to the one-instance run.
    const int each = connections / static_cast<int>(bases.size());
    const int wrkThreads = std::max(1, threads / static_cast<int>(bases.size()));
    for (std::size_t i = 0; i < bases.size(); ++i)
        runs.emplace_back(
            [&, i] { loads[i] = Wrk(bases[i] + path, token, each, wrkThreads, seconds); });
    for (auto& r : runs) r.join();
    Load total;
    for (const Load& l : loads) {
        total.requestsPerSecond += l.requestsPerSecond;
        // Percentiles cannot be added, so the slower instance stands for both: medians of 2 ms and
        // 3 ms are reported as 3 ms.
        total.p50Ms = std::max(total.p50Ms, l.p50Ms);
        total.p99Ms = std::max(total.p99Ms, l.p99Ms);
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 5, threads = 4;
    bool storesOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--stores-only") storesOnly = true;
        if (a == "--duration" && i + 1 < argc) seconds = std::atoi(argv[++i]);
        if (a == "--threads" && i + 1 < argc) threads = std::atoi(argv[++i]);
    }
    // 1000 connections on each side, and the listeners.
    rlimit limit{};
    // Raises the soft limit to the hard one before anything is spawned, because wrk, nginx, Redis
    // and the servers inherit it from this process.
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    std::printf("open-file limit %llu\n", static_cast<unsigned long long>(limit.rlim_cur));

    // Found from the running binary, so the bench works from any current directory as long as the
    // build tree keeps bench and app side by side.
    const fs::path exe = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path server = exe / ".." / "app" / "quizworld-services";
    char pattern[] = "/tmp/quizworld-services-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const fs::path dir = pattern;
    chmod(dir.c_str(), 0755);  // nginx's workers read the static files as another user

    const std::string sqliteStore = "sqlite:" + (dir / "services.db").string();
    const Seeded sqlite = Seed(SqliteStorage::Open(dir / "services.db"));
    // nginx serves the very bodies the service produced while seeding, so both sides send the same
    // JSON.
    std::ofstream(dir / "top100.json") << sqlite.top100;
    std::ofstream(dir / "me.json") << sqlite.ownRank;
    chmod((dir / "top100.json").c_str(), 0644);
    chmod((dir / "me.json").c_str(), 0644);
    const auto [base, serverPid] = StartServer(server, dir, "server", sqliteStore, threads);

    struct Target {
        const char* name;
        std::string path, file;
    };
    const Target targets[] = {
        {"top-100", "/v1/leaderboards/fastest_time/scores?limit=100", "/top100.json"},
        {"own rank", "/v1/leaderboards/fastest_time/scores/me", "/me.json"}};

    if (!storesOnly) {
        const int nginxPort = FreePort();
        // The high keepalive_requests stops nginx from closing and reopening connections in the
        // middle of a run, and 4096 worker connections leave room for the 1000 of the largest one.
        std::ofstream(dir / "nginx.conf")
            << "worker_processes " << threads << ";\n"
            << "pid " << (dir / "nginx.pid").string() << ";\n"
            << "error_log " << (dir / "nginx-error.log").string() << ";\n"
            << "events { worker_connections 4096; }\n"
            << "http {\n  access_log off;\n  keepalive_requests 100000000;\n"
            << "  default_type application/json;\n"
            << "  server {\n    listen 127.0.0.1:" << nginxPort << ";\n    root " << dir.string()
            << ";\n  }\n}\n";
        // "daemon off" keeps nginx in the foreground, so the pid from Spawn is the master process
        // that Stop has to signal.
        const pid_t nginxPid = Spawn(
            {"nginx", "-p", dir.string(), "-c", (dir / "nginx.conf").string(), "-g", "daemon off;"},
            dir / "nginx.out");
        usleep(300000);
        const std::string nginx = "http://127.0.0.1:" + std::to_string(nginxPort);

        std::printf(
            "quizworld-services (%d threads, rate limits off) against nginx (%d workers), "
            "%d s a run; top-100 body %zu bytes\n",
            threads, threads, seconds, sqlite.top100.size());
        std::printf("%-10s %6s | %12s %8s %8s | %12s %8s %8s | %6s %6s\n", "fetch", "conns",
                    "server/s", "p50 ms", "p99 ms", "nginx/s", "p50 ms", "p99 ms", "req", "p99");
        for (const Target& t : targets) {
            for (int connections : {1, 64, 1000}) {
                // The two runs follow one another, so server and nginx do not compete for the
                // processor. At 50000 against 200000 requests per second the row shows 25%, and
                // p99 values of 4 ms and 2 ms show 2.00x.
                const Load s = Wrk(base + t.path, sqlite.token, connections, threads, seconds);
                const Load n = Wrk(nginx + t.file, "", connections, threads, seconds);
                std::printf(
                    "%-10s %6d | %12.0f %8.3f %8.3f | %12.0f %8.3f %8.3f | %5.0f%% %5.2fx\n",
                    t.name, connections, s.requestsPerSecond, s.p50Ms, s.p99Ms, n.requestsPerSecond,
                    n.p50Ms, n.p99Ms,
                    n.requestsPerSecond > 0 ? 100 * s.requestsPerSecond / n.requestsPerSecond : 0,
                    n.p99Ms > 0 ? s.p99Ms / n.p99Ms : 0);
                std::fflush(stdout);
            }
        }
        Stop(nginxPid);
    }

    // The stores at 1000 connections: a durable Redis of the bench's own, seeded like the file.
    const int redisPort = FreePort();
    fs::create_directories(dir / "redis");
    // Snapshots are off and the append-only file is synced on every write, which is what makes
    // this Redis durable.
    const pid_t redisPid =
        Spawn({"redis-server", "--port", std::to_string(redisPort), "--bind", "127.0.0.1", "--dir",
               (dir / "redis").string(), "--save", "", "--appendonly", "yes", "--appendfsync",
               "always", "--maxclients", "10000"},
              dir / "redis.log");
    // Seeding connects at once, so Redis has to be accepting connections first.
    WaitForLine(dir / "redis.log", "Ready to accept connections");
    const std::string redisStore = "redis://127.0.0.1:" + std::to_string(redisPort) + "/0";
    const Seeded redis = Seed(RedisStorage::Open(RedisAddress::Parse(redisStore), {}));
    const auto [first, firstPid] = StartServer(server, dir, "redis-1", redisStore, threads);
    const auto [second, secondPid] = StartServer(server, dir, "redis-2", redisStore, threads);

    std::printf(
        "\nstores at 1000 connections (%d threads an instance, rate limits off, Redis with "
        "appendfsync always), %d s a run\n",
        threads, seconds);
    std::printf("%-10s %-18s | %12s %8s %8s\n", "fetch", "store", "req/s", "p50 ms", "p99 ms");
    struct Setup {
        const char* name;
        std::vector<std::string> bases;
        // Sessions belong to the store they were created in, so each setup carries the token of
        // its own seeding. The reference is to a local of main that outlives the array.
        const std::string& token;
    };
    const Setup setups[] = {{"sqlite, 1 instance", {base}, sqlite.token},
                            {"redis, 1 instance", {first}, redis.token},
                            {"redis, 2 instances", {first, second}, redis.token}};
    for (const Target& t : targets) {
        for (const Setup& setup : setups) {
            const Load l = WrkAll(setup.bases, t.path, setup.token, 1000, threads, seconds);
            std::printf("%-10s %-18s | %12.0f %8.3f %8.3f\n", t.name, setup.name,
                        l.requestsPerSecond, l.p50Ms, l.p99Ms);
            std::fflush(stdout);
        }
    }
    // The Redis-backed servers go before Redis itself, and the directory is deleted only once
    // every process writing to it has ended.
    Stop(firstPid);
    Stop(secondPid);
    Stop(redisPid);
    Stop(serverPid);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return 0;
}
