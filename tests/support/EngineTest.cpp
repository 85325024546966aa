/*
 * Drives a real engine through scenes and frames for each test case. Every start goes through
 * RestartEngine, which opens the save store in the test's temporary directory and hands it to a
 * new engine. The frame and scene helpers then reach that engine through the global Runtime and
 * SceneManager, so they need a started engine.
 */
#include "EngineTest.h"

#include <cstdlib>
#include <random>

#include "engine/Engine.h"
#include "engine/runtime/EngineLog.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/StartupFaults.h"
#include "engine/store/SqliteStore.h"

namespace qw::test {

EngineTest::EngineTest() = default;
EngineTest::~EngineTest() = default;

void EngineTest::SetUp() {
    // The log and the startup faults are cleared before the engine starts, so what the start
    // itself reports belongs to this case.
    engine::EngineLog::Reset();
    engine::EngineLog::SetEchoToStderr(false);
    engine::StartupFaults::Clear();
    RestartEngine();
}

void EngineTest::RestartEngine() {
    // The old engine goes first, so it is gone before save.db is opened again and a second engine
    // starts.
    engine_.reset();
    engine::EngineOptions options;
    options.store = engine::SqliteStore::Open(tempDir() / "save.db");
    engine_ = engine::Start(std::move(options));
}

void EngineTest::TearDown() {
    engine_.reset();
}

Scene& EngineTest::LoadScene(SceneBuilder builder, const std::string& name) {
    SceneManager::RegisterScene(name, std::move(builder));
    engine::Runtime::Get().LoadSceneNow(name);
    return SceneManager::ActiveScene();
}

void EngineTest::Frames(int count, double dt) {
    for (int i = 0; i < count; ++i) engine::Runtime::Get().Frame(dt);
}

void EngineTest::RunSeconds(double seconds, double dt) {
    // Counted in whole frames so the number of frames does not depend on rounding.
    const long frames = std::lround(seconds / dt);
    // With the default dt, 0.5 seconds gives 0.5 / (1/60) = 30 frames.
    for (long i = 0; i < frames; ++i) engine::Runtime::Get().Frame(dt);
}

SceneObject& EngineTest::Object(const std::string& path) {
    SceneObject* o = SceneManager::ActiveScene().Find(path);
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
}

bool EngineTest::Exists(const std::string& path) {
    SceneObject* o = SceneManager::ActiveScene().Find(path);
    return o && !o->destroyPending();
}

std::vector<std::string> EngineTest::TakeLog() {
    std::vector<std::string> lines;
    for (auto& line : engine::EngineLog::TakeCaptured())
        lines.push_back(std::string(engine::LogLevelName(line.level)) + ": " + line.text);
    return lines;
}

}  // namespace qw::test
