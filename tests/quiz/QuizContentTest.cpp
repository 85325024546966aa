/*
 * Checks the loader that turns a directory of JSON category files and their media into quiz
 * categories, or into a list of faults naming file, question and field. Fixture holds a valid
 * content set in memory; a test edits it, and Load writes it to a temporary directory and reads it
 * back through LoadQuizContent. The small PNG and WAV files are built byte by byte by the helpers
 * at the top, while the video and some broken media are read from the repository. The broken cases
 * form a table in which one edit of the valid set is paired with the exact list of faults it must
 * cause. The last tests load the shipped quiz itself, by a path relative to the working directory.
 */
#include "quiz/QuizContent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "EngineTest.h"

namespace qw {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// PNG stores its numbers highest byte first: 3 becomes 00 00 00 03. The braces build the string
// from a list of characters, so zero bytes are kept.
std::string BigEndian32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}
// WAV and the stored zlib block want the lowest byte first: 8000 in 4 bytes is 40 1F 00 00. Higher
// bytes that do not fit are dropped, and bytes may be at most 4, since a 32-bit value cannot be
// shifted by 32.
std::string LittleEndian(std::uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i));
    return out;
}

// The CRC-32 that PNG chunks end with, worked out bit by bit: it starts from all ones and is
// inverted at the end.
std::uint32_t Crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    // Reading as unsigned char matters: a negative char, such as the 0x89 of a signature, would be
    // sign-extended and disturb the upper bits of the sum.
    for (unsigned char byte : bytes) {
        crc ^= byte;
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is mixed in only when a 1 is shifted out, without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string PngChunk(const std::string& type, const std::string& data) {
    // The checksum covers type and data, while the length field counts the data alone; a chunk
    // therefore takes 12 bytes more than its data.
    const std::string body = type + data;
    return BigEndian32(static_cast<std::uint32_t>(data.size())) + body + BigEndian32(Crc32(body));
}

// A complete black greyscale PNG: IHDR, one stored (uncompressed) zlib block, IEND.
std::string Png(std::uint32_t width, std::uint32_t height) {
    std::string pixels;
    // Each row starts with a filter byte, 0 for none, followed by one grey byte a pixel. A picture
    // of 3 by 2 gives 2 * (1 + 3) = 8 bytes.
    for (std::uint32_t row = 0; row < height; ++row) pixels += std::string(1 + width, '\0');
    // Adler-32, the checksum at the end of a zlib stream: a sums the bytes from 1 and b sums the
    // values of a. For the 8 zero bytes of a 3 by 2 picture a stays 1 and b reaches 8, which gives
    // 00 08 00 01.
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : pixels) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    const auto length = static_cast<std::uint32_t>(pixels.size());
    // Two bytes of zlib header, then 01 for a final stored block, then the length and its
    // complement: 8 bytes of pixels give 08 00 F7 FF. The length field has 16 bits, so the rows
    // together may take at most 65535 bytes.
    const std::string zlib = std::string("\x78\x01\x01", 3) + LittleEndian(length, 2) +
                             LittleEndian(~length & 0xFFFFu, 2) + pixels + BigEndian32(b << 16 | a);
    // Width and height are followed by bit depth 8 and zeros for greyscale, compression, filter
    // and no interlacing. The signature, chunk length and type take 16 bytes before the width, so
    // the first 20 bytes of the file, which ImageHeaderCut keeps, end just before the height.
    const std::string header =
        BigEndian32(width) + BigEndian32(height) + std::string("\x08\0\0\0\0", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", zlib) +
           PngChunk("IEND", "");
}

// A silent WAV file with an odd-sized extra chunk before the samples, as editors write them.
std::string Wav(std::uint32_t rate, std::uint32_t frames, std::uint32_t format = 1) {
    // A mono 16-bit frame is 2 bytes, so 8000 frames a second make a byte rate of 16000, and 4000
    // frames take 8000 bytes, half a second.
    const std::uint32_t channels = 1, bits = 16, blockAlign = channels * bits / 8;
    const std::uint32_t dataSize = frames * blockAlign;
    const std::string fmt = LittleEndian(format, 2) + LittleEndian(channels, 2) +
                            LittleEndian(rate, 4) + LittleEndian(rate * blockAlign, 4) +
                            LittleEndian(blockAlign, 2) + LittleEndian(bits, 2);
    // The extra "note" chunk states 3 bytes and is followed by a pad byte that its size leaves
    // out. A reader that does not skip the pad looks for the next chunk one byte too early and
    // misses "data".
    const std::string body = "WAVEfmt " + LittleEndian(16, 4) + fmt + "note" + LittleEndian(3, 4) +
                             "abc" + std::string(1, '\0') + "data" + LittleEndian(dataSize, 4) +
                             std::string(dataSize, '\0');
    // The RIFF size leaves out its own 8 bytes of id and size: with 4000 frames the body is 48 +
    // 8000 = 8048 bytes and the file 8056.
    return "RIFF" + LittleEndian(static_cast<std::uint32_t>(body.size()), 4) + body;
}

// A file of the repository (shipped media, or the broken media fixtures).
std::string Bytes(const fs::path& path) {
    // A file that cannot be opened reads as an empty string and raises no error here; the fault
    // shows up later, when the test loads the content.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Relative like the other repository paths, so the tests have to run from the repository's root.
const fs::path kMediaFixtures = "tests/fixtures/media";

// The answer is the first option and is repeated as correctAns, so the question is valid as long
// as the answer differs from the three wrong ones.
json TextQuestion(const std::string& info, const std::string& answer) {
    return {{"questionInfo", info},
            {"questionType", "TEXT"},
            {"options", {answer, "wrong 1", "wrong 2", "wrong 3"}},
            {"correctAns", answer}};
}

// A content set with three category files, named after their level, and the media they use.
// Level 1 holds one question of each kind: 1 TEXT, 2 IMAGE, 3 AUDIO, 4 VIDEO.
struct Fixture {
    std::map<std::string, json> categories;
    // Also the way to write a category file that a json value cannot express, such as malformed
    // text.
    std::map<std::string, std::string> files;  // raw files by path, written after the categories

    Fixture() {
        json image = {{"questionInfo", "Which shape is this?"},
                      {"questionType", "IMAGE"},
                      {"questionImage", "media/square.png"},
                      {"options", {"Square", "Circle", "Triangle", "Star"}},
                      {"correctAns", "Square"}};
        json audio = {{"questionInfo", "What do you hear?"},
                      {"questionType", "AUDIO"},
                      {"audioClip", "media/silence.wav"},
                      {"options", {"Silence", "A bell", "A dog", "Rain"}},
                      {"correctAns", "Silence"}};
        json video = {{"questionInfo", "What moves in the clip?"},
                      {"questionType", "VIDEO"},
                      {"videoClip", "media/clip.webm"},
                      {"options", {"A ball", "A car", "A bird", "Nothing"}},
                      {"correctAns", "A ball"}};
        categories["level1.json"] = {
            {"level", 1},
            {"categoryName", "First"},
            {"questions", {TextQuestion("2 + 2 = ?", "4"), image, audio, video}}};
        categories["level2.json"] = {{"level", 2},
                                     {"categoryName", "Second"},
                                     {"questions", {TextQuestion("3 x 3 = ?", "9")}}};
        categories["level3.json"] = {{"level", 3},
                                     {"categoryName", "Third"},
                                     {"questions", {TextQuestion("12 / 4 = ?", "3")}}};
        // Width and height differ on purpose of the check that reads them back: a loader that
        // swapped them would be caught.
        files["media/square.png"] = Png(3, 2);
        // 4000 frames at 8000 a second: the 0.5 seconds the tests expect of this clip.
        files["media/silence.wav"] = Wav(8000, 4000);
        files["media/clip.webm"] = Bytes("content/quiz/media/car_speed.webm");
    }

    // Counts from 1, as the question numbers in the faults do, and reaches level 1 only. It
    // returns a reference into the stored category, so assigning to it or erasing a field changes
    // what Write puts on disk.
    json& Question(int number) { return categories["level1.json"]["questions"][number - 1]; }

    void Write(const fs::path& dir) const {
        for (const auto& [name, category] : categories) WriteFile(dir / name, category.dump(2));
        for (const auto& [name, bytes] : files) WriteFile(dir / name, bytes);
    }

    static void WriteFile(const fs::path& path, const std::string& bytes) {
        // The media lie in a subdirectory that does not exist in a fresh temporary directory.
        fs::create_directories(path.parent_path());
        // Binary mode keeps the media bytes as they are, and the temporary stream closes within
        // this statement, so the file is complete before the loader reads it.
        std::ofstream(path, std::ios::binary) << bytes;
    }
};

class QuizContentTest : public ::testing::Test {
  protected:
    // Writes the set before loading it, so edits to the fixture have to be made before this call.
    QuizContent Load(const Fixture& fixture) {
        fixture.Write(dir_.path());
        return LoadQuizContent(dir_.path());
    }
    std::string Path(const std::string& name) const {
        // An empty name stands for the directory itself and is handled apart, because joining an
        // empty path would add a trailing separator and the comparison with the fault's file would
        // fail.
        return name.empty() ? dir_.path().generic_string() : (dir_.path() / name).generic_string();
    }
    // gtest makes a new fixture object for each test, so files of one test do not reach the next.
    test::TempDir dir_;
};

TEST_F(QuizContentTest, ValidContentLoadsInLevelOrderWithItsMedia) {
    Fixture fixture;
    // The level field decides the order, not the file name.
    fixture.categories["a.json"] = fixture.categories["level3.json"];
    // Level 3 now sits in a.json, which sorts before level1.json, yet "Third" has to come out
    // last.
    fixture.categories.erase("level3.json");
    const QuizContent content = Load(fixture);
    ASSERT_TRUE(content.ok()) << content.FaultReport();
    ASSERT_EQ(content.categories.size(), 3u);
    EXPECT_EQ(content.categories[0]->categoryName, "First");
    EXPECT_EQ(content.categories[1]->categoryName, "Second");
    EXPECT_EQ(content.categories[2]->categoryName, "Third");

    const auto& questions = content.categories[0]->questions;
    ASSERT_EQ(questions.size(), 4u);
    EXPECT_EQ(questions[0].questionType, QuestionType::TEXT);
    EXPECT_EQ(questions[0].questionInfo, "2 + 2 = ?");
    EXPECT_EQ(questions[0].options,
              (std::vector<std::string>{"4", "wrong 1", "wrong 2", "wrong 3"}));
    EXPECT_EQ(questions[0].correctAns, "4");
    // A question carries only the media of its own type, so a TEXT question has none of the three.
    EXPECT_FALSE(questions[0].questionImage || questions[0].audioClip || questions[0].videoClip);

    EXPECT_EQ(questions[1].questionType, QuestionType::IMAGE);
    ASSERT_TRUE(questions[1].questionImage);
    // The loaded path is the content directory joined with the relative path written in the
    // category file.
    EXPECT_EQ(questions[1].questionImage->path, Path("media/square.png"));
    EXPECT_EQ(questions[1].questionImage->width, 3);
    EXPECT_EQ(questions[1].questionImage->height, 2);
    EXPECT_FALSE(questions[1].audioClip || questions[1].videoClip);

    EXPECT_EQ(questions[2].questionType, QuestionType::AUDIO);
    ASSERT_TRUE(questions[2].audioClip);
    EXPECT_EQ(questions[2].audioClip->path, Path("media/silence.wav"));
    EXPECT_FLOAT_EQ(questions[2].audioClip->length, 0.5f);

    EXPECT_EQ(questions[3].questionType, QuestionType::VIDEO);
    ASSERT_TRUE(questions[3].videoClip);
    EXPECT_EQ(questions[3].videoClip->path, Path("media/clip.webm"));
    // This clip is a copy of the shipped car_speed.webm, so its length is that of the real file.
    EXPECT_FLOAT_EQ(questions[3].videoClip->length, 6.0f);
}

TEST_F(QuizContentTest, ASoundQuestionKeepsItsCaptionAndAnEmptyOneIsNone) {
    Fixture fixture;
    fixture.Question(3)["caption"] = "(Nothing at all)";
    fixture.Question(2)["caption"] = "";  // not set, as for the media fields
    const QuizContent content = Load(fixture);
    ASSERT_TRUE(content.ok()) << content.FaultReport();
    EXPECT_EQ(content.categories[0]->questions[2].caption, "(Nothing at all)");
    EXPECT_EQ(content.categories[0]->questions[1].caption, "");
}

// What one reported fault must look like. File, question and field have to match exactly; question
// 0 means the fault belongs to the file or the directory and not to a question.
struct ExpectedFault {
    std::string file;  // relative to the content directory; empty for the directory itself
    int question;
    std::string field;
    // Only a part of the message, so a case can leave out text that varies, such as the path of
    // the other file in TwoFilesForOneLevel.
    std::string messagePart;
};

struct BrokenCase {
    // Becomes the end of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    std::string name;
    // Receives a valid set, so the faults that follow come from this edit alone.
    std::function<void(Fixture&)> breakContent;
    std::vector<ExpectedFault> faults;
};

// Adds the parameter interface by itself, because QuizContentTest already derives from
// ::testing::Test and TestWithParam would bring in a second one.
class BrokenContentTest : public QuizContentTest,
                          public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenContentTest, ReportsEveryFaultWithFileQuestionAndField) {
    Fixture fixture;
    GetParam().breakContent(fixture);
    const QuizContent content = Load(fixture);
    EXPECT_FALSE(content.ok());
    // One fault is enough to withhold the whole set: no category is handed out, not even those
    // that read well.
    EXPECT_TRUE(content.categories.empty());
    const auto& expected = GetParam().faults;
    // The number has to match exactly, so a follow-up fault nobody listed fails the case too. It
    // is an ASSERT because the loop below indexes both lists together.
    ASSERT_EQ(content.faults.size(), expected.size()) << content.FaultReport();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Compared by position: the order in which the loader reports faults is part of what the
        // table fixes.
        const ContentFault& fault = content.faults[i];
        EXPECT_EQ(fault.file, Path(expected[i].file)) << fault.ToString();
        EXPECT_EQ(fault.question, expected[i].question) << fault.ToString();
        EXPECT_EQ(fault.field, expected[i].field) << fault.ToString();
        EXPECT_NE(fault.message.find(expected[i].messagePart), std::string::npos)
            << fault.ToString() << "\n  expected to contain: " << expected[i].messagePart;
    }
}

// The category with one question of each kind, which is why the media cases work on it.
const std::string kL1 = "level1.json";

// To add a case, make one edit and list the faults it causes in the order the loader reports them.
// Media left without a question are no fault: ImageFieldMissing keeps square.png on disk and still
// expects a single entry.
INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenContentTest,
    ::testing::Values(
        BrokenCase{"BadJson",
                   [](Fixture& f) {
                       // The category is taken out so that the raw text below is the only source
                       // of this file.
                       f.categories.erase("level2.json");
                       f.files["level2.json"] = "{\n  \"level\": 2,\n  \"questions\": [\n}\n";
                   },
                   {{"level2.json", 0, "", "bad JSON: parse error at line 4, column 1"}}},
        BrokenCase{"NotAnObject", [](Fixture& f) { f.categories["level2.json"] = json::array(); },
                   {{"level2.json", 0, "", "must hold a JSON object, found a list"}}},
        BrokenCase{"UnknownField",
                   [](Fixture& f) { f.Question(1)["correctAnswer"] = "4"; },
                   {{kL1, 1, "correctAnswer", "unknown field"}}},
        BrokenCase{"MissingField", [](Fixture& f) { f.Question(1).erase("correctAns"); },
                   {{kL1, 1, "correctAns", "missing"}}},
        BrokenCase{"FieldOfWrongType", [](Fixture& f) { f.Question(1)["questionInfo"] = 5; },
                   {{kL1, 1, "questionInfo", "must be a string, found a number"}}},
        BrokenCase{"QuestionNotAnObject",
                   [](Fixture& f) { f.Question(1) = "What is 2 + 2?"; },
                   {{kL1, 1, "", "must be an object, found a string"}}},
        BrokenCase{"EmptyCategory",
                   [](Fixture& f) { f.categories["level3.json"]["questions"] = json::array(); },
                   {{"level3.json", 0, "questions", "the category has no questions"}}},
        BrokenCase{"TooFewOptions",
                   [](Fixture& f) { f.Question(1)["options"] = {"4", "5", "6"}; },
                   {{kL1, 1, "options", "has 3 options; the quiz screen has 4 option buttons"}}},
        BrokenCase{"TooManyOptions",
                   [](Fixture& f) { f.Question(1)["options"] = {"4", "5", "6", "7", "8"}; },
                   {{kL1, 1, "options", "has 5 options"}}},
        BrokenCase{"DuplicateOptions",
                   [](Fixture& f) { f.Question(1)["options"] = {"4", "5", "4", "6"}; },
                   {{kL1, 1, "options", "\"4\" appears more than once"}}},
        BrokenCase{"EmptyOption",
                   [](Fixture& f) { f.Question(1)["options"] = {"4", "5", " ", "6"}; },
                   {{kL1, 1, "options", "option 3 is empty"}}},
        BrokenCase{"CorrectAnswerMatchesNoOption",
                   [](Fixture& f) { f.Question(1)["correctAns"] = "4 "; },
                   {{kL1, 1, "correctAns", "\"4 \" matches no option"}}},
        BrokenCase{"UnknownQuestionType",
                   [](Fixture& f) { f.Question(1)["questionType"] = "PICTURE"; },
                   {{kL1, 1, "questionType", "unknown question type \"PICTURE\""}}},
        BrokenCase{"MediaOnAnotherType",
                   [](Fixture& f) { f.Question(1)["audioClip"] = "media/silence.wav"; },
                   {{kL1, 1, "audioClip", "set on a TEXT question"}}},
        BrokenCase{"ImageFieldMissing", [](Fixture& f) { f.Question(2).erase("questionImage"); },
                   {{kL1, 2, "questionImage", "missing: IMAGE questions need a picture"}}},
        BrokenCase{"ImageFileAbsent", [](Fixture& f) { f.files.erase("media/square.png"); },
                   {{kL1, 2, "questionImage", "file \"media/square.png\" not found"}}},
        BrokenCase{"ImagePathAbsolute",
                   [](Fixture& f) { f.Question(2)["questionImage"] = "/media/square.png"; },
                   {{kL1, 2, "questionImage", "must be a path relative to the category file"}}},
        BrokenCase{"ImageNotPng",
                   [](Fixture& f) { f.files["media/square.png"] = "GIF89a\x03\0\x02\0"; },
                   {{kL1, 2, "questionImage", "\"media/square.png\" is not a PNG file"}}},
        BrokenCase{"ImageHeaderCut",
                   [](Fixture& f) { f.files["media/square.png"] = Png(3, 2).substr(0, 20); },
                   {{kL1, 2, "questionImage", "\"media/square.png\": broken PNG header"}}},
        BrokenCase{"AudioFieldMissing",
                   [](Fixture& f) { f.Question(3)["audioClip"] = nullptr; },
                   {{kL1, 3, "audioClip", "missing: AUDIO questions need a sound clip"}}},
        BrokenCase{"AudioFileAbsent", [](Fixture& f) { f.files.erase("media/silence.wav"); },
                   {{kL1, 3, "audioClip", "file \"media/silence.wav\" not found"}}},
        BrokenCase{"AudioNotWav", [](Fixture& f) { f.files["media/silence.wav"] = Png(1, 1); },
                   {{kL1, 3, "audioClip", "\"media/silence.wav\" is not a WAV file"}}},
        BrokenCase{"AudioByteRateWraps",
                   [](Fixture& f) {
                       f.files["media/silence.wav"] = Bytes(kMediaFixtures / "byte_rate_wraps.wav");
                   },
                   {{kL1, 3, "audioClip",
                     "\"media/silence.wav\": broken WAV file: broken header (sample rate "}}},
        BrokenCase{"AudioSampleRateZero",
                   [](Fixture& f) {
                       // Here the message quotes the sound mixer, while the case before is refused
                       // for its header.
                       f.files["media/silence.wav"] = Bytes(kMediaFixtures / "sample_rate_zero.wav");
                   },
                   {{kL1, 3, "audioClip", "the sound mixer cannot read it (Invalid sample rate"}}},
        BrokenCase{"AudioWithoutSamples",
                   [](Fixture& f) { f.files["media/silence.wav"] = Wav(8000, 0); },
                   {{kL1, 3, "audioClip", "\"media/silence.wav\": broken WAV file: holds no sound"}}},
        BrokenCase{"AudioNotPcm",
                   [](Fixture& f) { f.files["media/silence.wav"] = Wav(8000, 10, 3); },
                   {{kL1, 3, "audioClip", "\"media/silence.wav\" is not PCM audio"}}},
        BrokenCase{"VideoNotDecodable",
                   [](Fixture& f) { f.files["media/clip.webm"] = Bytes(kMediaFixtures / "garbage.webm"); },
                   {{kL1, 4, "videoClip",
                     "\"media/clip.webm\" does not decode as a video: cannot be read"}}},
        BrokenCase{"VideoWithoutPictures",
                   [](Fixture& f) {
                       // This file fails later than garbage.webm does: that one cannot be read,
                       // while here no picture decodes.
                       f.files["media/clip.webm"] = Bytes(kMediaFixtures / "header_only.webm");
                   },
                   {{kL1, 4, "videoClip", "does not decode as a video: no picture decodes"}}},
        BrokenCase{"VideoCutShort",
                   [](Fixture& f) { f.files["media/clip.webm"] = Bytes(kMediaFixtures / "cut_short.webm"); },
                   {{kL1, 4, "videoClip", "does not decode as a video: cut short"}}},
        BrokenCase{"VideoOfSoundOnly",
                   [](Fixture& f) { f.files["media/clip.webm"] = Wav(8000, 4000); },
                   {{kL1, 4, "videoClip", "\"media/clip.webm\" holds no video"}}},
        BrokenCase{"VideoFileAbsent", [](Fixture& f) { f.files.erase("media/clip.webm"); },
                   {{kL1, 4, "videoClip", "file \"media/clip.webm\" not found"}}},
        BrokenCase{"VideoOfUnknownFormat",
                   [](Fixture& f) {
                       f.Question(4)["videoClip"] = "media/clip.avi";
                       // The file has to exist, or the fault would be "not found" instead of the
                       // unknown format.
                       f.files["media/clip.avi"] = "avi";
                   },
                   {{kL1, 4, "videoClip", "\"media/clip.avi\" is not a video file"}}},
        // Numbers the JSON reader cannot hold are faults of their field, not a stop.
        BrokenCase{"LevelNumberTooLarge",
                   [](Fixture& f) {
                       f.categories.erase("level2.json");
                       // 1e400 is beyond the range of a double, which ends near 1.8e308. The range
                       // fault stands alone: the empty question list, a fault in EmptyCategory, is
                       // not reported beside it.
                       f.files["level2.json"] = R"({"level": 1e400, "questions": []})";
                   },
                   {{"level2.json", 0, "level", "number out of range: 1e400"}}},
        BrokenCase{"OptionNumberTooLarge",
                   [](Fixture& f) {
                       f.categories.erase("level2.json");
                       // The large number sits in the second question, so the fault must carry
                       // question 2 and the field whose list holds it. The fields both questions
                       // lack are not reported in addition.
                       f.files["level2.json"] =
                           R"({"level": 2, "questions": [{"correctAns": "1"},)"
                           R"( {"questionInfo": "?", "options": ["1", -2e999]}]})";
                   },
                   {{"level2.json", 2, "options", "number out of range: -2e999"}}},
        BrokenCase{"LevelOutOfRange", [](Fixture& f) { f.categories["level2.json"]["level"] = 5; },
                   {{"level2.json", 0, "level", "must be 1 to 3, found 5"}}},
        BrokenCase{"TooFewCategories", [](Fixture& f) { f.categories.erase("level3.json"); },
                   {{"", 0, "", "found 2 category files (*.json); the quiz needs exactly 3"},
                    {"", 0, "", "no category file has \"level\": 3"}}},
        BrokenCase{"TwoFilesForOneLevel",
                   [](Fixture& f) { f.categories["level4.json"] = f.categories["level3.json"]; },
                   {{"level4.json", 0, "level", "level 3 is already used by "},
                    {"", 0, "", "found 4 category files"}}},
        BrokenCase{"CaptionOnATextQuestion",
                   [](Fixture& f) { f.Question(1)["caption"] = "Two and two"; },
                   {{kL1, 1, "caption", "only AUDIO questions show a caption"}}},
        BrokenCase{"CaptionNotText", [](Fixture& f) { f.Question(3)["caption"] = 5; },
                   {{kL1, 3, "caption", "must be text (a string), found a number"}}},
        BrokenCase{"CaptionOfTwoLines", [](Fixture& f) { f.Question(3)["caption"] = "Hush\nnow"; },
                   {{kL1, 3, "caption", "one line"}}},
        BrokenCase{"FaultsInSeveralPlacesAreAllReported",
                   [](Fixture& f) {
                       // The edit sets correctAns before options, but the faults are expected the
                       // other way round: their order is the loader's, not that of the edits.
                       // Checking goes on after a fault, through the same question, later
                       // questions and later files.
                       f.Question(1)["correctAns"] = "four";
                       f.Question(1)["options"] = {"4", "5", "6"};
                       f.files.erase("media/silence.wav");
                       f.categories["level3.json"].erase("categoryName");
                   },
                   {{kL1, 1, "options", "has 3 options"},
                    {kL1, 1, "correctAns", "\"four\" matches no option"},
                    {kL1, 3, "audioClip", "not found"},
                    {"level3.json", 0, "categoryName", "missing"}}}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

// A writer that streams its output leaves a placeholder data size; the mixer plays the samples
// the file holds, and that is the clip's length.
TEST_F(QuizContentTest, AStreamedWavHeaderGivesTheLengthOfTheSamplesHeld) {
    Fixture fixture;
    std::string& wav = fixture.files["media/silence.wav"];
    // The size follows the 4 letters of the chunk id. Four bytes replace four, so the samples stay
    // where they are; the 8000 bytes really held still make 0.5 seconds.
    wav.replace(wav.find("data") + 4, 4, LittleEndian(0xFFFFFFFFu, 4));
    const QuizContent content = Load(fixture);
    ASSERT_TRUE(content.ok()) << content.FaultReport();
    EXPECT_FLOAT_EQ(content.categories[0]->questions[2].audioClip->length, 0.5f);
}

TEST_F(QuizContentTest, AMissingDirectoryIsOneFault) {
    const QuizContent content = LoadQuizContent(dir_.path() / "nowhere");
    // Just this one fault: the missing category files and levels are not reported on top of it.
    ASSERT_EQ(content.faults.size(), 1u);
    EXPECT_EQ(content.faults[0].ToString(), Path("nowhere") + ": content directory not found");
}

TEST(ContentFaultTest, PrintsOneLineLeavingOutWhatIsUnset) {
    // The parts are joined as file, question, field and message; question 0 and an empty field
    // drop out together with their separators.
    struct Case {
        ContentFault fault;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{"content/quiz/level1.json", 3, "correctAns", "\"Paris\" matches no option"},
         "content/quiz/level1.json: question 3: correctAns: \"Paris\" matches no option"},
        {{"content/quiz/level2.json", 0, "level", "missing"},
         "content/quiz/level2.json: level: missing"},
        {{"content/quiz", 0, "", "found 2 category files"}, "content/quiz: found 2 category files"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.fault.ToString(), c.line);
}

TEST(ShippedQuizContentTest, LoadsWithoutFaults) {
    const QuizContent content = LoadQuizContent("content/quiz");
    ASSERT_TRUE(content.ok()) << content.FaultReport();
    ASSERT_EQ(content.categories.size(), 3u);
    for (const auto& category : content.categories) {
        // A lower bound, so questions can be added to the shipped levels without touching this
        // test.
        EXPECT_GE(category->questions.size(), 10u) << category->categoryName;
    }
}

TEST(ShippedQuizContentTest, ClipsCarryTheLengthsOfTheirFiles) {
    const QuizContent content = LoadQuizContent("content/quiz");
    ASSERT_TRUE(content.ok()) << content.FaultReport();
    // Counted because the checks in the loop would pass unnoticed if the content held no clips at
    // all.
    int videos = 0, sounds = 0;
    for (const auto& category : content.categories) {
        for (const Question& q : category->questions) {
            // The shipped clips run 1 to 6 seconds; 0 would mean the header was not read.
            if (q.questionType == QuestionType::VIDEO) {
                ++videos;
                // The bounds leave room around the 6 seconds at the upper end of the shipped
                // clips.
                EXPECT_GT(q.videoClip->length, 5.0f) << q.videoClip->path;
                EXPECT_LE(q.videoClip->length, 6.5f) << q.videoClip->path;
            }
            if (q.questionType == QuestionType::AUDIO) {
                EXPECT_FALSE(q.caption.empty()) << q.audioClip->path << " has no caption";
                ++sounds;
                EXPECT_GT(q.audioClip->length, 0.5f) << q.audioClip->path;
                EXPECT_LT(q.audioClip->length, 10.0f) << q.audioClip->path;
            }
        }
    }
    // Videos are counted exactly and sounds from below: adding or removing a video means changing
    // this number, adding a sound does not.
    EXPECT_EQ(videos, 3);
    EXPECT_GE(sounds, 6);
}

}  // namespace
}  // namespace qw
