/*
 * Runs the shared text parsers over tables of inputs and expected results. Numbers, quotients,
 * whole numbers and on/off words give an empty optional for text they do not accept, so a fault is
 * told apart from a zero or a false. The word splitter works differently: it consumes the caller's
 * view piece by piece.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/Parse.h"

// The one reader of words and numbers that sessions, the command line and settings share: it
// takes the whole text or nothing.
namespace qw {
namespace {

// One text with what each parser makes of it; they differ only where a single slash joins two
// numbers, as "1/4" does.
struct NumberCase {
    std::string_view text;
    std::optional<double> number;    // ParseNumber
    std::optional<double> quotient;  // ParseQuotient
};

TEST(ParseTest, NumbersAndQuotientsTakeTheWholeTextAndOnlyFiniteValues) {
    const NumberCase cases[] = {
        {"2", 2, 2},
        {"-0.5", -0.5, -0.5},
        {"1e-3", 1e-3, 1e-3},
        {"1/4", std::nullopt, 0.25},
        {"-3/2", std::nullopt, -1.5},
        {"1/0", std::nullopt, std::nullopt},
        {"1e300/1e-300", std::nullopt, std::nullopt},  // no infinity by division
        {"1/2/3", std::nullopt, std::nullopt},
        {"/2", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {" 2", std::nullopt, std::nullopt},
        {"2x", std::nullopt, std::nullopt},
        {"+2", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"1e400", std::nullopt, std::nullopt},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(ParseNumber(c.text), c.number) << '"' << c.text << '"';
        EXPECT_EQ(ParseQuotient(c.text), c.quotient) << '"' << c.text << '"';
    }
}

TEST(ParseTest, WholeNumbersFitTheirType) {
    EXPECT_EQ(ParseWhole<long>("42"), 42);
    EXPECT_EQ(ParseWhole<long>("-7"), -7);
    // The largest 64-bit value, 2^64 - 1. The list below holds the next number up, which must be
    // refused and not wrap to 0.
    EXPECT_EQ(ParseWhole<std::uint64_t>("18446744073709551615"), UINT64_MAX);
    for (std::string_view bad : {"", "-1", "18446744073709551616", "4.0", "4 ", "many"})
        EXPECT_EQ(ParseWhole<std::uint64_t>(bad), std::nullopt) << '"' << bad << '"';
    EXPECT_EQ(ParseWhole<int>("99999999999"), std::nullopt);
}

TEST(ParseTest, OnOffWordsInAnyCase) {
    for (std::string_view on : {"1", "true", "On", "YES"}) EXPECT_EQ(ParseOnOff(on), true) << on;
    for (std::string_view off : {"0", "False", "off", "no"})
        EXPECT_EQ(ParseOnOff(off), false) << off;
    for (std::string_view neither : {"", "2", "onn", "y", " on"})
        EXPECT_EQ(ParseOnOff(neither), std::nullopt) << '"' << neither << '"';
}

TEST(ParseTest, WordsAreSplitOffByBlanks) {
    std::string_view rest = "  frames\t10  1/30 \r";
    // Each call returns a word and moves the view past it, so the order of these lines matters.
    EXPECT_EQ(NextWord(rest), "frames");
    EXPECT_EQ(NextWord(rest), "10");
    // Trimming leaves the view as it is: the same word is still there for the next call.
    EXPECT_EQ(TrimSpace(rest), "1/30");
    EXPECT_EQ(NextWord(rest), "1/30");
    EXPECT_EQ(TrimSpace(rest), "");
    std::string_view none = " \t ";
    EXPECT_EQ(NextWord(none), "");
    // A view of blanks alone is used up although no word came out, so a loop over words can end.
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(TrimSpace(" \t\r"), "");
}

}  // namespace
}  // namespace qw
