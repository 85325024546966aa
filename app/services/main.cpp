// quizworld-services: the online service the game signs in to and keeps its leaderboards on.
// HTTP/1.1 + JSON (docs/services-api.md) over a SQLite file in its data directory, or over a
// Redis server that several instances share.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "services/Api.h"
#include "services/HttpServer.h"
#include "services/OpenStore.h"

namespace fs = std::filesystem;
using namespace qw::services;

namespace {

// Goes to stdout for --help with exit code 0, and to stderr below the error message when the
// command line is wrong.
constexpr const char* kUsage = R"(usage: quizworld-services [OPTIONS]

The quizworld online service: anonymous sign-in, player names and leaderboards over HTTP/JSON.

  --listen ADDR:PORT  where to answer (default 127.0.0.1:8787; port 0 picks a free one)
  --data-dir DIR      where the database services.db lives (default
                      $XDG_DATA_HOME/quizworld-services, else ~/.local/share/quizworld-services)
  --config FILE       a JSON file with leaderboards, limits and rate limits (docs/services-api.md)
  --store STORE       where the data lives: sqlite:PATH (default sqlite:DATA-DIR/services.db) or
                      redis://HOST:PORT/DB, shared by every instance pointed at it; a Redis
                      without "appendonly yes" and "appendfsync always" is refused
  --allow-volatile    accept such a Redis anyway (a crash may lose acknowledged scores)
  --threads N         worker threads (default from the config, 4)
  --help              this text

SIGINT or SIGTERM stops it: requests in flight are answered, then the store is closed.
)";

// Returns the exit code itself, so main can write `return Usage(...)`. A wrong command line ends
// with 2, while a failure after parsing ends with 1, so a caller can tell them apart.
int Usage(const std::string& message) {
    std::fprintf(stderr, "quizworld-services: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// A variable that is set but empty counts as unset, so XDG_DATA_HOME="" falls through to HOME.
// With neither, the folder is relative to the working folder, so the database then depends on
// where the program is started.
fs::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "quizworld-services";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local/share/quizworld-services";
    return fs::path("quizworld-services-data");
}

}  // namespace

int main(int argc, char** argv) {
    // Kept apart from the config until the whole command line is read. An empty optional means
    // "not given", which lets the config file's value stand, and the place of --config among the
    // options makes no difference.
    std::optional<std::string> listen, configFile, dataDir, store;
    std::optional<int> threads;
    bool allowVolatile = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Moves i on past the value, so the loop does not read it as an option. Whatever follows
        // is taken as it stands, even a word that starts with "--".
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        if (a == "--allow-volatile") {
            allowVolatile = true;
        } else if (a == "--listen" || a == "--config" || a == "--data-dir" || a == "--threads" ||
                   a == "--store") {
            auto v = value();
            if (!v) return Usage(a + " needs a value");
            if (a == "--listen") listen = *v;
            if (a == "--config") configFile = *v;
            if (a == "--data-dir") dataDir = *v;
            if (a == "--store") store = *v;
            if (a == "--threads") {
                try {
                    // std::stoi stops at the first character that is no digit: "4x" gives 4 with
                    // used == 1, which differs from the size 2 and is refused. The `throw 0` joins
                    // stoi's own exceptions (no number, out of range) in the one catch below.
                    std::size_t used = 0;
                    threads = std::stoi(*v, &used);
                    if (used != v->size() || *threads < 1 || *threads > 256) throw 0;
                } catch (...) {
                    return Usage("--threads needs a whole number from 1 to 256, got \"" + *v +
                                 "\"");
                }
            }
        } else {
            return Usage("unknown option \"" + a + "\"");
        }
    }

    try {
        ServiceConfig config = configFile ? LoadServiceConfig(*configFile) : ServiceConfig{};
        // The command line wins over the config file, which wins over the defaults in
        // ServiceConfig.
        if (listen) config.listen = *listen;
        if (threads) config.threads = *threads;
        const fs::path dir = dataDir ? fs::path(*dataDir) : DefaultDataDir();
        // The folder is needed just for the default SQLite file. With --store, nothing is created
        // and --data-dir has no effect. A folder that exists already is no error.
        if (!store) {
            std::error_code ec;
            fs::create_directories(dir, ec);
            if (ec) throw std::runtime_error("cannot create the data directory " + dir.string());
        }

        // Signals are taken by one thread of their own, so no worker is interrupted.
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        // Must come before any thread is started: new threads inherit this mask. A thread without
        // it could take SIGTERM with the default action, which ends the process at once instead of
        // waking sigwait.
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);

        const std::string storeName = store ? *store : "sqlite:" + (dir / "services.db").string();
        // The locals are destroyed in reverse order, the server first and the service last, so the
        // service outlives what was built on it.
        Service service(config, OpenStore(storeName, {config.threads, allowVolatile}));
        Api api(service);
        HttpServer server(api, service.config(), config.listen);
        std::printf("quizworld-services listening on http://%s:%d with %d threads, store %s%s\n",
                    config.listen.substr(0, config.listen.rfind(':')).c_str(), server.port(),
                    config.threads, storeName.c_str(),
                    config.rateLimits.enabled ? "" : " (rate limits off)");
        // Output to a pipe or file is held in a buffer, so without the flush a script waiting for
        // the address would not see it while the server runs.
        std::fflush(stdout);

        // The lambda uses signals and server by reference, so the join below has to come before
        // either goes out of scope.
        std::thread waiter([&] {
            int got = 0;
            sigwait(&signals, &got);
            std::fprintf(stderr, "quizworld-services: stopping (%s)\n",
                         got == SIGINT ? "SIGINT" : "SIGTERM");
            server.Stop();
        });
        // Holds the main thread until the waiter calls Stop.
        server.Run(config.threads);
        // Run returns only after a stop, so the waiter has its signal already.
        waiter.join();
        std::fprintf(stderr, "quizworld-services: stopped\n");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quizworld-services: %s\n", e.what());
        return 1;
    }
}
