/*
 * Starts the game as a separate process and judges it from outside, by its exit code, its printed
 * text and the picture it saves. Each test calls the fixture's run helper first, because the
 * output file and the PNG in the temporary directory exist only after it. Between them the tests
 * expect exit code 0 for a normal picture, 1 when the content is broken and 2 for a bad command
 * line.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include <ostream>

#include "WindowTest.h"
#include "engine/window/ErrorScreen.h"

// `quizworld --screenshot` as a player's command line runs it.
namespace qw::test {
namespace {

class ScreenshotTest : public EngineTest {
  protected:
    // Runs the game with `arguments`; its exit code.
    int RunGame(const std::string& arguments, const std::string& environment = "") {
        // A shell runs this line, so `environment` can be a prefix such as `env -u DISPLAY`, and
        // one string can carry several options. The `>` empties out.txt on each run, and `2>&1`
        // must follow it for errors to land there too.
        const std::string command = environment + " " QW_GAME_EXECUTABLE " " + arguments +
                                    " --data-dir " + (tempDir() / "data").string() + " >" +
                                    (tempDir() / "out.txt").string() + " 2>&1";
        const int status = std::system(command.c_str());
        // -1 means no normal exit; it equals none of the codes the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Output() {
        std::ifstream in(tempDir() / "out.txt");
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::string Png() const { return (tempDir() / "shot.png").string(); }
};

TEST_F(ScreenshotTest, WritesAPictureOfTheWindowWithoutADisplay) {
    ASSERT_EQ(
        RunGame("--screenshot " + Png() + " --after 0.5", "env -u DISPLAY -u WAYLAND_DISPLAY"), 0)
        << Output();
    SDL_Surface* picture = IMG_Load(Png().c_str());
    ASSERT_NE(picture, nullptr) << IMG_GetError();
    EXPECT_EQ(picture->w, 1280);
    EXPECT_EQ(picture->h, 720);
    SDL_FreeSurface(picture);
}

TEST_F(ScreenshotTest, BrokenContentGivesAPictureOfTheErrorScreen) {
    std::filesystem::create_directories(tempDir() / "content" / "quiz");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // game starts.
    std::ofstream(tempDir() / "content" / "quiz" / "level1.json") << "{ not json";
    EXPECT_EQ(
        RunGame("--screenshot " + Png() + " --content-dir " + (tempDir() / "content").string()), 1);
    EXPECT_NE(Output().find("level1.json"), std::string::npos) << Output();
    SDL_Surface* picture = IMG_Load(Png().c_str());
    ASSERT_NE(picture, nullptr) << IMG_GetError();
    // On a little-endian machine this format lays the bytes out as red, green, blue, alpha,
    // whatever the PNG's own format, so p[0] to p[2] below are the top left pixel's colour.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(picture);
    ASSERT_NE(rgba, nullptr);
    const auto* p = static_cast<const Uint8*>(rgba->pixels);
    // The error screen's dark background in the corner.
    const Color background = engine::ErrorScreen::kBackground;
    EXPECT_TRUE(Near({p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1}, background));
    SDL_FreeSurface(rgba);
}

struct BadLine {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    const char* arguments;
};
// Shown in the test's name.
void PrintTo(const BadLine& c, std::ostream* out) {
    *out << c.arguments;
}
class ScreenshotUsageTest : public ScreenshotTest, public ::testing::WithParamInterface<BadLine> {};

TEST_P(ScreenshotUsageTest, BadCommandLineIsAUsageError) {
    EXPECT_EQ(RunGame(GetParam().arguments), 2) << Output();
    // One line that names the mistake and points at the help, without the whole usage text.
    EXPECT_NE(Output().find("see quizworld --help"), std::string::npos) << Output();
    EXPECT_EQ(Output().find("usage:"), std::string::npos) << Output();
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScreenshotUsageTest,
    ::testing::Values(BadLine{"negativeAfter", "--screenshot x.png --after -1"},
                      BadLine{"wordAfter", "--screenshot x.png --after soon"},
                      BadLine{"afterAlone", "--after 2"},
                      BadLine{"sessionAlone", "--session demo.session"},
                      BadLine{"withSessionCommand", "session demo.session --screenshot x.png"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qw::test
