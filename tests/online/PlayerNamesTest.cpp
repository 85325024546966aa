#include "online/PlayerNames.h"

#include <gtest/gtest.h>

#include "online/LeaderboardController.h"

namespace qw::test {
namespace {

// "é" is one UTF-16 code unit, an emoji (outside the basic plane) two.
TEST(PlayerNames, LengthsCountUtf16CodeUnits) {
    struct Case {
        const char* text;
        std::size_t units;
    };
    const Case cases[] = {
        {"", 0},
        {"abcd", 4},
        {"\xC3\xA9", 1},
        {"\xE2\x82\xAC", 1},
        {"\xF0\x9F\x98\x80", 2},
        {"ab\xF0\x9F\x98\x80", 4},
        {"\xE6\x97\xA5\xE6\x9C\xAC", 2},
        // Bytes that are not UTF-8 count one each.
        {"\xFF\xFE", 2},
        {"a\xC3", 2},
        {"\xED\xA0\x80", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utf16Length(c.text), c.units);
    }
}

TEST(PlayerNames, TheChosenNameEndsAtTheFirstHash) {
    EXPECT_EQ(NameBeforeHash("Budi#5821"), "Budi");
    EXPECT_EQ(NameBeforeHash("Budi"), "Budi");
    EXPECT_EQ(NameBeforeHash("a#b#c"), "a");
    EXPECT_EQ(NameBeforeHash("#1234"), "");
}

TEST(PlayerNames, LongNamesAreShortenedWithoutSplittingACharacter) {
    const std::string smile = "\xF0\x9F\x98\x80";
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"Budi", "Budi"},
        {"abcdefgh", "abcdefgh"},
        {"abcdefghi", "abcdefgh..."},
        {"abcdefghijk", "abcdefgh..."},
        {"abcdefghijkl", "abcdefghijkl..."},
        {"abcdefghijklmnopq", "abcdefghijkl..."},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
        {smile + smile + smile + smile, smile + smile + smile + smile},
        // An emoji across the 12th code unit is left out whole, never cut in half.
        {"abcdefghijk" + smile + "z", "abcdefghijk..."},
        {"abcdefghij" + smile + "z", "abcdefghij" + smile + "..."},
        {"abcdefg" + smile + "z", "abcdefg..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShortenedName(c.name), c.shown);
    }
}

TEST(PlayerNames, TrimmingRemovesWhiteSpaceAtBothEndsOnly) {
    EXPECT_EQ(TrimWhiteSpace("  abcd \t\n"), "abcd");
    EXPECT_EQ(TrimWhiteSpace("\xC2\xA0"
                             "ab cd\xE3\x80\x80"),
              "ab cd");
    EXPECT_EQ(TrimWhiteSpace(" \t "), "");
    EXPECT_EQ(TrimWhiteSpace("\xC3\xA9t\xC3\xA9"), "\xC3\xA9t\xC3\xA9");
}

// A row draws the name as plain text: mark-up typed into a name cannot restyle it, and the cut
// counts the name's own characters, not those of its escaping.
TEST(PlayerNames, ARowShowsTheNameInsideItsMarkup) {
    constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
    EXPECT_EQ(LeaderboardController::RowText(1, "Budi#5821"),
              "<color=#FFFFFF>1</color>       <color=#000000>Budi</color>");
    EXPECT_EQ(LeaderboardController::RowText(12, "abcdefghijklm"),
              "<color=#FFFFFF>12</color>       <color=#000000>abcdefghijkl...</color>");
    const std::string row = LeaderboardController::RowText(3, "<color=red>x#77");
    const std::vector<TextRun> runs = ParseColorMarkup(row, kGrey);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "3");
    EXPECT_EQ(runs[1].text, "       ");
    EXPECT_EQ(runs[2].text, "<color=red>x...");
    EXPECT_EQ(runs[2].color, (Color{0, 0, 0, 1}));
    const std::vector<TextRun> closing =
        ParseColorMarkup(LeaderboardController::RowText(4, "</color>"), kGrey);
    ASSERT_EQ(closing.size(), 3u);
    EXPECT_EQ(closing[2].text, "</color>");
}

}  // namespace
}  // namespace qw::test
