#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/Scene.h"
#include "platform/Store.h"

namespace qw::engine {
class Engine;
}

// Base of tests that drive the engine: a freshly started engine per case, a real save store in a
// temporary directory, and the engine log captured.
namespace qw::test {

class EngineTest : public ::testing::Test {
  protected:
    EngineTest();
    ~EngineTest() override;
    void SetUp() override;
    void TearDown() override;

    // Ends the running engine and starts a fresh one on the same save file, as the next run of
    // the game does.
    void RestartEngine();
    // Registers `builder` under `name` and loads it at once.
    Scene& LoadScene(SceneBuilder builder, const std::string& name = "Test");
    void Frames(int count, double dt = 1.0 / 60.0);
    // Frames of `dt` until `seconds` of unscaled time have passed.
    void RunSeconds(double seconds, double dt = 1.0 / 60.0);
    // Log lines since the last call, as "info: ...", "warning: ..." or "error: ...".
    std::vector<std::string> TakeLog();
    SaveStore& store() { return qw::Store(); }

    // The active scene's object at `path` (see Scene::Find); throws when there is none.
    SceneObject& Object(const std::string& path);
    // True when an object at `path` exists and is not about to be destroyed.
    bool Exists(const std::string& path);
    bool Shown(const std::string& path) { return Object(path).activeInScene(); }
    // The component of type T on the object at `path`; throws when there is none.
    template <class T>
    T& At(const std::string& path) {
        T* c = Object(path).GetComponent<T>();
        if (!c) throw std::runtime_error("no such component at " + path);
        return *c;
    }
    const std::filesystem::path& tempDir() const { return tempDir_.path(); }

  private:
    TempDir tempDir_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace qw::test
