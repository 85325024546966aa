#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TextOnlyContent.h"
#include "TinyHttpServer.h"
#include "engine/net/HttpClient.h"
#include "platform/MediaProbe.h"

extern char** environ;

// What starting costs. The whole quizworld executable, from its start to its exit, with its peak
// resident memory: --help, the content check, a short headless session (without media, so up to
// where it would probe the first file, and with the shipped content). Then what the first media
// probe and the first HTTP request add, the loading of their module and its libraries, each in a
// fresh child process (fork) of this program, which has loaded neither. Run from the checkout's
// top folder.
namespace qw {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Runs quizworld with `arguments` (its output thrown away) per iteration; peak memory counter.
void BM_Quizworld(benchmark::State& state, std::vector<std::string> arguments) {
    const test::TempDir data;
    const test::TextOnlyContent textOnly;
    const std::string script = (data.path() / "short.session").string();
    std::ofstream(script) << "scene MainMenu\nframes 2\ndump Canvas/Disclaimer/Title\n";
    std::vector<std::string> words = {QW_QUIZWORLD};
    for (std::string& a : arguments) {
        if (a == "DATA") a = data.path().string();
        if (a == "SCRIPT") a = script;
        if (a.rfind("TEXT_ONLY", 0) == 0) a = textOnly.path() + a.substr(9);
        words.push_back(a);
    }
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    long peakKiB = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        pid_t child = 0;
        if (posix_spawn(&child, argv[0], &quiet, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start quizworld");
            break;
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        state.SetIterationTime(Seconds(start, Clock::now()));
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("quizworld failed");
            break;
        }
        peakKiB = std::max(peakKiB, usage.ru_maxrss);
    }
    posix_spawn_file_actions_destroy(&quiet);
    state.counters["peak_MiB"] = static_cast<double>(peakKiB) / 1024.0;
}
#define QW_COMMAND(name, ...)                            \
    BENCHMARK_CAPTURE(BM_Quizworld, name, {__VA_ARGS__}) \
        ->UseManualTime()                                \
        ->Unit(benchmark::kMillisecond)
QW_COMMAND(help, "--help");
QW_COMMAND(check_content_without_media, "check-content", "TEXT_ONLY/quiz");
QW_COMMAND(check_content, "check-content", "content/quiz");
QW_COMMAND(session_without_media, "session", "SCRIPT", "--services", "fake", "--data-dir", "DATA",
           "--content-dir", "TEXT_ONLY");
QW_COMMAND(session, "session", "SCRIPT", "--services", "fake", "--data-dir", "DATA");

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// What a child measured: the first call, a second one, and the resident memory the first added.
struct FirstAndSecond {
    double first = 0, second = 0;
    long addedKiB = 0;
    bool ok = false;
};

// Runs `call` twice in a fresh child process and reads back what it measured.
template <class Call>
FirstAndSecond InChild(Call call) {
    FirstAndSecond figures;
    int channel[2];
    if (pipe(channel) != 0) return figures;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        FirstAndSecond mine;
        const long before = ResidentKiB();
        auto start = Clock::now();
        mine.ok = call();
        mine.first = Seconds(start, Clock::now());
        mine.addedKiB = ResidentKiB() - before;
        start = Clock::now();
        mine.ok = mine.ok && call();
        mine.second = Seconds(start, Clock::now());
        const bool written = write(channel[1], &mine, sizeof mine) == sizeof mine;
        _exit(written ? 0 : 1);
    }
    close(channel[1]);
    if (child > 0 && read(channel[0], &figures, sizeof figures) != sizeof figures)
        figures.ok = false;
    close(channel[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return figures;
}

template <class Call>
void MeasureFirstCall(benchmark::State& state, Call call) {
    double second = 0;
    long addedKiB = 0;
    for (auto _ : state) {
        const FirstAndSecond figures = InChild(call);
        if (!figures.ok) {
            state.SkipWithError("the call failed in the child");
            break;
        }
        state.SetIterationTime(figures.first);
        second += figures.second;
        addedKiB = std::max(addedKiB, figures.addedKiB);
    }
    if (state.iterations() == 0) return;
    state.counters["second_call_ms"] = second / static_cast<double>(state.iterations()) * 1e3;
    state.counters["resident_added_MiB"] = static_cast<double>(addedKiB) / 1024.0;
}

// The first probe opens the media module with the ffmpeg libraries and libpng.
void BM_FirstMediaProbe(benchmark::State& state) {
    MeasureFirstCall(state, [] { return ProbeMedia("content/quiz/media/clock.png").ok(); });
}
BENCHMARK(BM_FirstMediaProbe)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first request opens the HTTP module with libcurl and its TLS stack; a GET to a server on
// 127.0.0.1 that answers at once.
void BM_FirstHttpRequest(benchmark::State& state) {
    const test::TinyServer server([](const std::string&) {
        return std::string("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    });
    const std::string url = server.Url("/");
    MeasureFirstCall(state, [&url] {
        static engine::HttpClient client;
        engine::HttpRequest request;
        request.url = url;
        Task<engine::HttpResponse> task = client.Send(std::move(request));
        const auto giveUp = Clock::now() + std::chrono::seconds(10);
        while (!task.IsDone() && Clock::now() < giveUp) {
            client.WaitForActivity(50);
            client.Poll();
        }
        return task.IsDone() && !task.Failed();
    });
}
BENCHMARK(BM_FirstHttpRequest)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qw

BENCHMARK_MAIN();
