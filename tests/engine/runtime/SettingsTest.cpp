/*
 * Scans the program's sources as plain text for the names of settings and fails for each one that
 * engine::KnownSettings() lacks. SettingNamesIn pulls the names out of one file's text, and the
 * KnownSettings case feeds it the .cpp and .h files under a fixed set of folders. Those folders
 * are relative paths, so the scan depends on the working directory. A separate case drives
 * Settings::GetNumber through an environment variable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <cstdlib>
#include <utility>

#include "engine/runtime/Settings.h"
#include "platform/Settings.h"

// Every setting the code reads is in the known list, or the settings file would call it a typo.
namespace qw {
namespace {
namespace fs = std::filesystem;

// The names in `text` that the code reads as settings: the argument of a settings call, and a
// name.word constant in a file about settings.
std::vector<std::string> SettingNamesIn(const std::string& text) {
    std::vector<std::string> names;
    // Collects what stands between `opening`, which ends in the argument's own quote, and the next
    // quote. A call whose argument is not a literal does not match, and an opening with no closing
    // quote after it adds nothing.
    auto quotedAfter = [&](std::string_view opening) {
        for (auto at = text.find(opening); at != std::string::npos;
             at = text.find(opening, at + 1)) {
            const auto begin = at + opening.size();
            const auto close = text.find('"', begin);
            if (close != std::string::npos) names.push_back(text.substr(begin, close - begin));
        }
    };
    for (std::string_view call : {"Settings::Get(\"", "Settings::GetFlag(\"",
                                  "Settings::GetNumber(\"", "OpenLinkSetting(\""})
        quotedAfter(call);
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Constants count only in a file that mentions "setting" in some letter case; elsewhere a
    // dotted string may be something else. Names found in calls are returned either way.
    if (lower.find("setting") == std::string::npos) return names;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto constant = line.find("constexpr const char* k");
        // When `constant` is npos this search starts past the end and gives npos too, so the test
        // below can follow both searches.
        const auto value = line.find(" = \"", constant);
        if (constant == std::string::npos || value == std::string::npos) continue;
        const auto close = line.find('"', value + 4);
        // The 4 is the length of the ` = "` just matched. For `constexpr const char* kScale =
        // "ui.text_scale";` this leaves ui.text_scale.
        const std::string name = line.substr(value + 4, close - value - 4);
        // A dot is required and only lower-case letters, digits, '_' and '.' may appear:
        // "ui.text_scale" passes, while "Title" and "two words" do not.
        const bool looksLikeASetting =
            name.find('.') != std::string::npos &&
            std::all_of(name.begin(), name.end(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
            });
        if (looksLikeASetting) names.push_back(name);
    }
    return names;
}

// A number setting holds inside its range; anything else keeps the default.
TEST(NumberSettings, AValueOutsideItsRangeOrNoNumberKeepsTheDefault) {
    // The range is 1.0 to 1.5 with both ends included, and spaces around a number are accepted.
    // "1.6" giving 1.0 rather than 1.5 shows that a value out of range is dropped, not clamped.
    const std::pair<const char*, float> cases[] = {{"1.25", 1.25f}, {" 1.5 ", 1.5f}, {"1.6", 1.0f},
                                                   {"0.9", 1.0f},   {"big", 1.0f},   {"", 1.0f}};
    for (const auto& [text, expected] : cases) {
        // The setting ui.text_scale is looked up here in upper case, with the dot as an underscore
        // and a prefix. The value changes on each turn, so GetNumber has to read it afresh at each
        // call.
        setenv("QUIZWORLD_UI_TEXT_SCALE", text, 1);
        EXPECT_FLOAT_EQ(Settings::GetNumber("ui.text_scale", 1.0f, 1.0f, 1.5f), expected) << text;
    }
    // The environment belongs to the whole process, so a value left behind would reach later
    // tests.
    unsetenv("QUIZWORLD_UI_TEXT_SCALE");
    EXPECT_FLOAT_EQ(Settings::GetNumber("ui.text_scale", 1.0f, 1.0f, 1.5f), 1.0f);
}

TEST(KnownSettings, ListEveryNameTheCodeReads) {
    const auto known = engine::KnownSettings();
    int found = 0;
    for (const char* folder : {"app", "content", "core", "data", "economy", "engine", "menus",
                               "online", "quiz", "world", "services"}) {
        // With an error code, a missing folder gives false instead of throwing, and is skipped.
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const auto extension = entry.path().extension();
            if (extension != ".cpp" && extension != ".h") continue;
            std::ifstream in(entry.path());
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            for (const std::string& name : SettingNamesIn(text)) {
                EXPECT_TRUE(std::any_of(known.begin(), known.end(),
                                        [&](const auto& s) { return s.name == name; }))
                    << entry.path() << " reads setting \"" << name
                    << "\": add it to the known settings in engine/runtime/Settings.cpp";
                // Counts uses, not distinct names: a setting read in two files is checked and
                // counted twice.
                ++found;
            }
        }
    }
    // From another directory the folders would be skipped and the loop would pass having checked
    // nothing.
    EXPECT_GT(found, 0) << "run from the checkout's top folder";
}

}  // namespace
}  // namespace qw
