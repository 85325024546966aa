/*
 * Checks which directory is chosen for saved data, given an explicit path and three environment
 * variables, and that it gets created. The variables belong to the whole process, so the fixture
 * records them before each test and puts them back afterwards. A table covers the order of
 * precedence; the other tests cover a relative path and a directory that cannot be made.
 */
#include "engine/store/DataDirectory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "StoreTestSupport.h"

namespace qw::engine {
namespace {

namespace fs = std::filesystem;

// Sets the variables that choose the data directory for one test and restores them after.
class DataDirectoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            // An absent value marks a variable that was not set, as distinct from an empty one.
            // The text is copied because later changes to the environment may invalidate the
            // pointer from getenv.
            saved_.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        // Values were saved in the order of kVariables, so one index serves both.
        for (std::size_t i = 0; i < saved_.size(); ++i) Set(kVariables[i], saved_[i]);
    }
    static void Set(const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    static constexpr const char* kVariables[] = {"QUIZWORLD_DATA_DIR", "XDG_DATA_HOME", "HOME"};
    std::vector<std::optional<std::string>> saved_;
    test::TempDir dir_;
};

TEST_F(DataDirectoryTest, TheFirstPlaceGivenWinsAndIsCreated) {
    struct Case {
        const char* name;
        const char* explicitDirectory;
        std::optional<std::string> dataDir, xdgDataHome;
        const char* expected;
    };
    // Relative names below stand for directories inside the test's temporary directory.
    const std::vector<Case> cases = {
        {"flag wins", "flag", "env", "xdg", "flag"},
        {"environment variable", "", "env", "xdg", "env"},
        {"empty environment variable is unset", "", "", "xdg", "xdg/quizworld"},
        {"XDG data home", "", std::nullopt, "xdg", "xdg/quizworld"},
        {"relative XDG data home is ignored", "", std::nullopt, "relative/xdg",
         "home/.local/share/quizworld"},
        {"home directory", "", std::nullopt, std::nullopt, "home/.local/share/quizworld"},
    };
    const fs::path root = dir_.path();
    // Places a name under the test's root: "xdg" becomes root/xdg. Unset, empty and "relative"
    // values pass unchanged, since the cases test exactly those forms.
    auto inRoot = [&](const std::optional<std::string>& name) -> std::optional<std::string> {
        if (!name || name->empty() || name->starts_with("relative")) return name;
        return (root / *name).string();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set("QUIZWORLD_DATA_DIR", inRoot(c.dataDir));
        Set("XDG_DATA_HOME", inRoot(c.xdgDataHome));
        // Set in every case, so that the last fallback also stays inside the temporary directory.
        Set("HOME", (root / "home").string());
        // An empty path stands for a flag that was not given.
        const fs::path explicitDirectory =
            *c.explicitDirectory != '\0' ? root / c.explicitDirectory : fs::path();
        const fs::path directory = DataDirectory(explicitDirectory);
        EXPECT_EQ(directory, root / c.expected);
        EXPECT_TRUE(fs::is_directory(directory));
        EXPECT_EQ(SaveFilePath(explicitDirectory), root / c.expected / "save.db");
    }
}

TEST_F(DataDirectoryTest, ARelativeFlagIsTakenFromTheWorkingDirectory) {
    const fs::path before = fs::current_path();
    // The working directory is shared by the whole process, so it is restored before the result is
    // checked. The expected path also shows that the "." segment is dropped.
    fs::current_path(dir_.path());
    const fs::path directory = DataDirectory("saves/./mine");
    fs::current_path(before);
    EXPECT_EQ(directory, dir_.path() / "saves" / "mine");
}

TEST_F(DataDirectoryTest, ADirectoryThatCannotBeCreatedIsAClearError) {
    test::WriteBytes(dir_.path() / "plain", "a file");
    // "plain" is a regular file, so no directory can be created below it.
    const fs::path impossible = dir_.path() / "plain" / "saves";
    try {
        DataDirectory(impossible);
        FAIL() << "expected an error";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr(impossible.string()));
    }
}

}  // namespace
}  // namespace qw::engine
