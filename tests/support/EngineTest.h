#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Scene.h"
#include "platform/Store.h"

// Base of tests that drive the engine: a fresh runtime per case, a real save store in a
// temporary directory, and the engine log captured.
namespace qw::test {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Registers `builder` under `name` and loads it at once.
    Scene& LoadScene(SceneBuilder builder, const std::string& name = "Test");
    void Frames(int count, double dt = 1.0 / 60.0);
    // Frames of `dt` until `seconds` of unscaled time have passed.
    void RunSeconds(double seconds, double dt = 1.0 / 60.0);
    // Log lines since the last call, as "info: ...", "warning: ..." or "error: ...".
    std::vector<std::string> TakeLog();
    SaveStore& store() { return qw::Store(); }
    const std::filesystem::path& tempDir() const { return tempDir_; }

private:
    std::filesystem::path tempDir_;
};

// A fresh temporary directory, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace qw::test
