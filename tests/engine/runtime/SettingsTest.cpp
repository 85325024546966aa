#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "engine/runtime/Settings.h"

// Every setting the code reads is in the known list, or the settings file would call it a typo.
namespace qw {
namespace {
namespace fs = std::filesystem;

TEST(KnownSettings, ListEveryNameTheCodeReads) {
    const std::regex read(
        R"re((?:Settings::Get|Settings::GetFlag|OpenLinkSetting)\("([^"]+)"\))re");
    // Setting names kept in constants, in files about settings.
    const std::regex constant(R"re(constexpr const char\* k\w* = "([a-z]+\.[a-z0-9_.]+)")re");
    int found = 0;
    for (const char* folder : {"app", "content", "core", "data", "economy", "engine", "menus",
                               "online", "quiz", "world", "services"}) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const auto extension = entry.path().extension();
            if (extension != ".cpp" && extension != ".h") continue;
            std::ifstream in(entry.path());
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            std::string lower = text;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const bool aboutSettings = lower.find("setting") != std::string::npos;
            for (const std::regex* pattern : {&read, &constant}) {
                if (pattern == &constant && !aboutSettings) continue;
                for (std::sregex_iterator it(text.begin(), text.end(), *pattern), end; it != end;
                     ++it) {
                    const std::string name = (*it)[1].str();
                    const auto known = engine::KnownSettings();
                    EXPECT_TRUE(std::any_of(known.begin(), known.end(),
                                            [&](const auto& s) { return s.name == name; }))
                        << entry.path() << " reads setting \"" << name
                        << "\": add it to the known settings in engine/runtime/Settings.cpp";
                    ++found;
                }
            }
        }
    }
    EXPECT_GT(found, 0) << "run from the checkout's top folder";
}

}  // namespace
}  // namespace qw
