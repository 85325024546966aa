/*
 * Turns a directory of JSON category files into quiz content, or into a list of faults when
 * anything breaks a rule. LoadQuizContent lists and sorts the files and gives each one to a fresh
 * CategoryReader, which parses it through LocatingReader and then checks it field by field. Every
 * step appends to one fault list shared by the whole load. Reading carries on after a field fails
 * its check, so one run can report many faults, while a file that cannot be opened or parsed is
 * given up at once. Levels are compared across files, and categories are handed out only if the
 * fault list is still empty.
 */
#include "quiz/QuizContent.h"

#include "platform/Format.h"
#include "platform/MediaProbe.h"
#include "quiz/MediaRules.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>

namespace qw {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A string as it appears in JSON, so the fault shows exactly what was authored.
std::string Quote(const std::string& text) {
    // Bytes that are not valid UTF-8 become the replacement character; the default handler would
    // throw and lose the fault being written. Line breaks are escaped, so the quoted text stays on
    // one line.
    return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

// The library's message without its "[json.exception.KIND.N] " tag.
std::string WithoutTag(const nlohmann::json::exception& error) {
    std::string what = error.what();
    // Cuts at the first "] ", so brackets later in the message survive. A message without the tag
    // at its very start is returned unchanged.
    if (const auto end = what.find("] "); what.starts_with("[json.") && end != what.npos) {
        what.erase(0, end + 2);
    }
    return what;
}

// Builds the document as the library's own reader does, and keeps track of where in it the
// reader is, so a value the library refuses (a number out of range) is named by its field.
class LocatingReader {
  public:
    // The false stops the DOM builder from throwing. Errors arrive at parse_error below, which
    // records them and does not pass them on.
    explicit LocatingReader(json& root) : dom_(root, false) {}

    // Where the refused value stands: its question (1-based, 0 outside the question list) and
    // field; empty when it is not inside a field.
    int question = 0;
    std::string field;
    std::optional<std::string> refused;  // the refused token, when a value was refused
    std::optional<std::string> syntax;   // the syntax error, when the text is not JSON

    // Each value callback counts the value first and then forwards it. Value() always returns
    // true, so the DOM builder's own result decides whether parsing goes on.
    bool null() { return Value() && dom_.null(); }
    bool boolean(bool b) { return Value() && dom_.boolean(b); }
    bool number_integer(json::number_integer_t n) { return Value() && dom_.number_integer(n); }
    bool number_unsigned(json::number_unsigned_t n) { return Value() && dom_.number_unsigned(n); }
    bool number_float(json::number_float_t n, const json::string_t& s) {
        return Value() && dom_.number_float(n, s);
    }
    bool string(json::string_t& s) { return Value() && dom_.string(s); }
    bool binary(json::binary_t& b) { return Value() && dom_.binary(b); }
    bool start_object(std::size_t n) {
        // Counted before the push, while the enclosing list is still the innermost level;
        // afterwards the new object would be on top and the list would miss this element.
        Value();
        levels_.push_back({false, -1, {}});
        return dom_.start_object(n);
    }
    bool key(json::string_t& k) {
        // Each key overwrites the one before it, so a level names the member whose value is being
        // read.
        levels_.back().key = k;
        return dom_.key(k);
    }
    bool end_object() {
        levels_.pop_back();
        return dom_.end_object();
    }
    bool start_array(std::size_t n) {
        // The order matters here too: after the push, the new list would count itself as its own
        // first element.
        Value();
        levels_.push_back({true, -1, {}});
        return dom_.start_array(n);
    }
    bool end_array() {
        levels_.pop_back();
        return dom_.end_array();
    }
    bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& e) {
        // The library reports a number too large for a double as out_of_range and malformed text
        // as parse_error, so the exception's type tells the two apart. Returning false below ends
        // the parse in both cases.
        if (dynamic_cast<const json::out_of_range*>(&e)) {
            Locate();
            refused = token;
        } else {
            syntax = WithoutTag(e);
        }
        return false;
    }

  private:
    struct Level {
        bool array;
        long index;
        std::string key;
    };
    // Counts the elements of the list being read.
    bool Value() {
        // The index starts at -1, so the first element makes it 0. Values inside an object leave
        // it alone.
        if (!levels_.empty() && levels_.back().array) ++levels_.back().index;
        return true;
    }
    // The refused value comes next: after the last element counted in a list.
    void Locate() {
        // A refused number reaches parse_error without passing through a number callback, so it
        // has not been counted yet. In [1, 2, 1e999] the index stands at 1 and becomes 2 here. The
        // copy leaves levels_ as it was.
        std::vector<Level> at = levels_;
        if (!at.empty() && at.back().array) ++at.back().index;
        // Level 0 is the root object, level 1 the question list and level 2 one question. The
        // third question was counted when it opened, so its index is 2 and the result is 3. A
        // number nested deeper, say inside "options", is still reported under the question's own
        // field.
        if (at.size() >= 3 && at[0].key == "questions" && at[1].array) {
            question = static_cast<int>(at[1].index + 1);
            field = at[2].array ? "" : at[2].key;
        } else if (!at.empty() && !at[0].array) {
            // Outside a question the root's key is the closest name there is. A bare number
            // standing directly in the question list also ends here, as field "questions" with
            // question 0.
            field = at[0].key;
        }
    }

    nlohmann::detail::json_sax_dom_parser<json> dom_;
    // One entry for each object or list now open, outermost first.
    std::vector<Level> levels_;
};

// Empty text counts as blank, since all_of is true for no characters. The range from tab to
// carriage return takes in the line breaks; only ASCII space is recognised, so a non-breaking
// space counts as text.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

struct TypeInfo {
    QuestionType type;
    const char* name;
    const char* mediaField;  // nullptr for TEXT
    const char* mediaWord;
};
// A row's address is its identity: FindType returns a pointer into this table and ReadMedia
// compares it with the row it was given, so rows must be passed by reference, not copied. A row
// without a media field is skipped when media is read.
constexpr std::array<TypeInfo, 4> kTypes = {{
    {QuestionType::TEXT, "TEXT", nullptr, ""},
    {QuestionType::IMAGE, "IMAGE", "questionImage", "a picture"},
    {QuestionType::AUDIO, "AUDIO", "audioClip", "a sound clip"},
    {QuestionType::VIDEO, "VIDEO", "videoClip", "a video clip"},
}};

// The match is exact, so "text" or "Text" is an unknown type.
const TypeInfo* FindType(const std::string& name) {
    for (const TypeInfo& info : kTypes) {
        if (name == info.name) return &info;
    }
    return nullptr;
}

enum class Kind { String, Array, Object, Integer };

const char* KindWord(Kind kind) {
    switch (kind) {
        case Kind::String:
            return "a string";
        case Kind::Array:
            return "a list";
        case Kind::Object:
            return "an object";
        case Kind::Integer:
            return "a whole number";
    }
    return "";
}

// Integer accepts signed and unsigned values alike. The library stores 2.0 as a float, so it is
// refused even though its value is whole.
bool IsKind(const json& value, Kind kind) {
    switch (kind) {
        case Kind::String:
            return value.is_string();
        case Kind::Array:
            return value.is_array();
        case Kind::Object:
            return value.is_object();
        case Kind::Integer:
            return value.is_number_integer();
    }
    return false;
}

// The float test has to come before is_number, which is true for floats as well. A JSON null falls
// through to the library's own word, "null".
std::string TypeWord(const json& value) {
    if (value.is_number_float()) return "a decimal number";
    if (value.is_number()) return "a number";
    if (value.is_array()) return "a list";
    if (value.is_object()) return "an object";
    if (value.is_string()) return "a string";
    if (value.is_boolean()) return "true or false";
    return value.type_name();
}

// Reads one category file, recording every fault it finds under that file's name.
class CategoryReader {
  public:
    CategoryReader(std::string file, fs::path folder, int optionButtons,
                   std::vector<ContentFault>& faults)
        : file_(std::move(file)),
          folder_(std::move(folder)),
          optionButtons_(optionButtons),
          faults_(faults) {}

    // The category and its level (0 when it could not be read).
    std::pair<std::shared_ptr<QuizDataScriptable>, int> Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            Fault(0, "", "cannot read the file");
            return {nullptr, 0};
        }
        // The extra parentheses around the first iterator keep this a variable; without them the
        // line could be read as a function declaration.
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        json root;
        LocatingReader reader(root);
        // A false result means parse_error stopped the reader, and it has set either refused or
        // syntax. Only a refused number carries a question and field; a syntax error is reported
        // for the file as a whole.
        if (!json::sax_parse(text, &reader)) {
            if (reader.refused) {
                Fault(reader.question, reader.field,
                      "number out of range: " + Excerpt(*reader.refused));
                return {nullptr, 0};
            }
            std::string what = reader.syntax.value_or("not JSON");
            // The echo of the characters read is noise next to the line and column.
            if (const auto echo = what.find("; last read: '"); echo != what.npos) {
                // Searching from the end lets the echoed text itself contain quotes. "A; last
                // read: 'x'; expected B" becomes "A; expected B"; when nothing follows the echo,
                // the branch below cuts to the end.
                const auto close = what.rfind("'; ");
                if (close != what.npos && close > echo) {
                    what.erase(echo, close + 1 - echo);
                } else if (what.ends_with('\'')) {
                    what.erase(echo);
                }
            }
            Fault(0, "", "bad JSON: " + what);
            return {nullptr, 0};
        }
        if (!root.is_object()) {
            Fault(0, "", "must hold a JSON object, found " + TypeWord(root));
            return {nullptr, 0};
        }
        UnknownFields(root, 0, {"level", "categoryName", "questions"}, "a category");

        int level = 0;
        if (const json* value = Field(root, 0, "level", Kind::Integer)) {
            // An unsigned value too large for int64 turns negative here and so fails the range
            // check, while the message still shows the authored digits through dump().
            const auto number = value->get<std::int64_t>();
            if (number >= 1 && number <= kQuizLevelCount) {
                level = static_cast<int>(number);
            } else {
                Fault(
                    0, "level",
                    "must be 1 to " + std::to_string(kQuizLevelCount) + ", found " + value->dump());
            }
        }
        // Filled in even when faults have been found, so that the remaining fields are checked
        // too. LoadQuizContent discards it if the list holds any fault.
        auto category = std::make_shared<QuizDataScriptable>();
        if (const json* value = Field(root, 0, "categoryName", Kind::String)) {
            category->categoryName = value->get<std::string>();
        }
        if (const json* value = Field(root, 0, "questions", Kind::Array)) {
            if (value->empty()) Fault(0, "questions", "the category has no questions");
            int number = 0;
            for (const json& entry : *value) {
                // Counted before the entry is checked, so a skipped entry keeps its number: when
                // entry 2 is not an object, the next fault still names question 3 as the author
                // counts it.
                ++number;
                if (!entry.is_object()) {
                    Fault(number, "", "must be an object, found " + TypeWord(entry));
                    continue;
                }
                category->questions.push_back(ReadQuestion(entry, number));
            }
        }
        return {category, level};
    }

  private:
    void Fault(int question, std::string field, std::string message) {
        faults_.push_back({file_, question, std::move(field), std::move(message)});
    }

    // The field's value when present and of the right kind; a fault and nullptr otherwise.
    const json* Field(const json& object, int question, const char* name, Kind kind) {
        const auto it = object.find(name);
        if (it == object.end()) {
            Fault(question, name, "missing");
            return nullptr;
        }
        // A field set to null is present, so it fails here as the wrong kind and not above as
        // missing.
        if (!IsKind(*it, kind)) {
            Fault(question, name,
                  std::string("must be ") + KindWord(kind) + ", found " + TypeWord(*it));
            return nullptr;
        }
        // Points into the parsed document, so it is good only while the root held by Read is alive
        // and unchanged.
        return &*it;
    }

    // Catches misspelt names that would otherwise be ignored. A misspelt required field gives two
    // faults: the unknown name here and the right name as missing from Field.
    void UnknownFields(const json& object, int question, std::initializer_list<const char*> known,
                       const char* what) {
        for (const auto& item : object.items()) {
            const std::string& key = item.key();
            if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; })) {
                std::string list;
                for (const char* k : known) list += (list.empty() ? "" : ", ") + std::string(k);
                Fault(question, key, std::string("unknown field (") + what + " has " + list + ")");
            }
        }
    }

    Question ReadQuestion(const json& entry, int number) {
        UnknownFields(entry, number,
                      {"questionInfo", "questionType", "questionImage", "audioClip", "videoClip",
                       "caption", "options", "correctAns"},
                      "a question");
        Question question;
        if (const json* value = Field(entry, number, "questionInfo", Kind::String)) {
            question.questionInfo = value->get<std::string>();
            if (IsBlank(question.questionInfo)) Fault(number, "questionInfo", "is empty");
        }
        // Stays null when the type is missing or unknown. ReadMedia and ReadCaption then skip the
        // checks that depend on it, so one bad type does not set off a row of false faults.
        const TypeInfo* type = nullptr;
        if (const json* value = Field(entry, number, "questionType", Kind::String)) {
            type = FindType(value->get<std::string>());
            if (type) {
                question.questionType = type->type;
            } else {
                Fault(number, "questionType",
                      "unknown question type " + value->dump() +
                          " (use TEXT, IMAGE, AUDIO or VIDEO)");
            }
        }
        // Set only when every entry was a string. Otherwise the correct answer might be the very
        // entry that was dropped, and "matches no option" would mislead.
        bool optionsRead = false;
        if (const json* value = Field(entry, number, "options", Kind::Array)) {
            optionsRead = ReadOptions(*value, number, question.options);
        }
        if (const json* value = Field(entry, number, "correctAns", Kind::String)) {
            question.correctAns = value->get<std::string>();
            // Compared byte for byte, so a difference in case or a trailing space is a mismatch.
            if (optionsRead && std::find(question.options.begin(), question.options.end(),
                                         question.correctAns) == question.options.end()) {
                Fault(number, "correctAns", Quote(question.correctAns) + " matches no option");
            }
        }
        // Goes through all the media fields, not just the one for this type, so that a field
        // belonging to another type is reported as well.
        for (const TypeInfo& media : kTypes) {
            if (media.mediaField) ReadMedia(entry, number, type, media, question);
        }
        ReadCaption(entry, number, type, question);
        return question;
    }

    // Optional, for AUDIO questions only (no other kind shows it); null and "" mean not set.
    void ReadCaption(const json& entry, int number, const TypeInfo* type, Question& question) {
        const auto it = entry.find("caption");
        if (it == entry.end() || it->is_null()) return;
        if (!it->is_string()) {
            Fault(number, "caption", "must be text (a string), found " + TypeWord(*it));
            return;
        }
        const std::string& text = it->get_ref<const std::string&>();
        if (text.empty()) return;
        // With an unknown type the caption's own text is still checked, since the question may
        // have been meant as AUDIO.
        if (type && type->type != QuestionType::AUDIO) {
            Fault(number, "caption",
                  std::string("set on a ") + type->name +
                      " question; only AUDIO questions show a caption");
            return;
        }
        // Comes before the line-break check, so a caption made only of line breaks is reported as
        // blank.
        if (IsBlank(text)) {
            Fault(number, "caption", "is only spaces");
            return;
        }
        if (text.find('\n') != std::string::npos) {
            Fault(number, "caption", "must be one line (no line breaks)");
            return;
        }
        question.caption = text;
    }

    // False when an entry is not a string, so a correctAns check would mislead.
    bool ReadOptions(const json& list, int number, std::vector<std::string>& options) {
        bool allStrings = true;
        int position = 0;
        // Entries that are not strings are reported and left out, so `options` can end up shorter
        // than the list. Positions count from 1 over the authored list.
        for (const json& option : list) {
            ++position;
            if (!option.is_string()) {
                Fault(number, "options",
                      "option " + std::to_string(position) + " must be a string, found " +
                          TypeWord(option));
                allStrings = false;
                continue;
            }
            options.push_back(option.get<std::string>());
            if (IsBlank(options.back())) {
                Fault(number, "options", "option " + std::to_string(position) + " is empty");
            }
        }
        // Uses the authored list's size, not the number of strings kept. With four buttons, ["a",
        // 5, "b", "c"] gives one fault for option 2 and no second one about the count.
        if (static_cast<int>(list.size()) != optionButtons_) {
            Fault(number, "options",
                  "has " + std::to_string(list.size()) + " options; the quiz screen has " +
                      std::to_string(optionButtons_) + " option buttons");
        }
        // The second set limits each repeated text to one fault: for "A", "A", "A" the second is
        // reported and the third is silent.
        std::set<std::string> seen, reported;
        for (const std::string& option : options) {
            if (!seen.insert(option).second && reported.insert(option).second) {
                Fault(number, "options",
                      Quote(option) + " appears more than once; an answer is known by its text");
            }
        }
        return allStrings;
    }

    // `type` is the question's type, nullptr when unknown; `media` names one media field.
    void ReadMedia(const json& entry, int number, const TypeInfo* type, const TypeInfo& media,
                   Question& question) {
        const char* field = media.mediaField;
        const auto it = entry.find(field);
        // null and "" both mean "not set", so a template with every field can be filled in.
        const bool present = it != entry.end() && !it->is_null() &&
                             !(it->is_string() && it->get_ref<const std::string&>().empty());
        // Tested before the question's type is considered, so a value of the wrong kind is
        // reported whatever the type.
        if (present && !it->is_string()) {
            Fault(number, field, "must be a file path (a string), found " + TypeWord(*it));
            return;
        }
        // Without a known type there is no telling whether this field is needed or out of place.
        if (!type) return;
        // Compares addresses in kTypes. If this is not the question's own field, it must be unset,
        // and there is nothing further to read.
        if (type != &media) {
            if (present) {
                Fault(number, field,
                      std::string("set on a ") + type->name + " question; only " + media.name +
                          " questions use " + media.mediaWord);
            }
            return;
        }
        if (!present) {
            Fault(number, field,
                  std::string("missing: ") + media.name + " questions need " + media.mediaWord);
            return;
        }
        const std::string shown = it->get<std::string>();
        const fs::path relative(shown);
        if (relative.is_absolute()) {
            Fault(number, field, Quote(shown) + " must be a path relative to the category file");
            return;
        }
        // Kept as joined onto the content directory as given, so the same content gives the
        // same asset paths on every machine.
        const fs::path path = (folder_ / relative).lexically_normal();
        // The error_code overloads do not throw. A lookup that fails for some other reason, such
        // as a denied folder, returns false and is reported as not found.
        std::error_code ec;
        if (!fs::exists(path, ec)) {
            Fault(number, field, "file " + Quote(shown) + " not found");
            return;
        }
        // A directory passes the existence test above, so it is turned away here.
        if (!fs::is_regular_file(path, ec)) {
            Fault(number, field, Quote(shown) + " is not a file");
            return;
        }
        const MediaInfo info = ProbeMedia(path.generic_string());
        std::string problem;
        // The asset is attached even when a problem is found; the fault added below keeps the
        // category from being handed out. Length and size come from the probe, not from the JSON.
        switch (media.type) {
            case QuestionType::IMAGE:
                problem = PictureProblem(info, shown);
                question.questionImage = std::make_shared<SpriteAsset>(
                    SpriteAsset{path.generic_string(), info.width, info.height});
                break;
            case QuestionType::AUDIO:
                problem = SoundProblem(info, shown);
                question.audioClip = std::make_shared<AudioClipAsset>(
                    AudioClipAsset{path.generic_string(), static_cast<float>(info.duration)});
                break;
            case QuestionType::VIDEO:
                problem = VideoProblem(info, shown);
                question.videoClip = std::make_shared<VideoClipAsset>(
                    VideoClipAsset{path.generic_string(), static_cast<float>(info.duration)});
                break;
            // Not reached from ReadQuestion, which passes only rows that have a media field;
            // listed so the switch covers every type in the table.
            case QuestionType::TEXT:
                break;
        }
        if (!problem.empty()) Fault(number, field, problem);
    }

    std::string file_;
    fs::path folder_;
    int optionButtons_;
    // Refers to the caller's list, which must outlive this reader. Faults recorded before an
    // exception therefore stay in it.
    std::vector<ContentFault>& faults_;
};

}  // namespace

// An option fault in question 3 reads "a.json: question 3: options: option 2 is empty"; with
// question 0 and no field it shrinks to "a.json: message".
std::string ContentFault::ToString() const {
    std::string line = file;
    if (question > 0) line += ": question " + std::to_string(question);
    if (!field.empty()) line += ": " + field;
    return line + ": " + message;
}

// Faults keep the order they were found in, each ending in a line break; with none the report is
// an empty string.
std::string QuizContent::FaultReport() const {
    std::string report;
    for (const ContentFault& fault : faults) report += fault.ToString() + "\n";
    return report;
}

QuizContent LoadQuizContent(const std::filesystem::path& dir, int optionButtons) {
    QuizContent content;
    auto& faults = content.faults;
    const std::string dirName = dir.generic_string();
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        faults.push_back(
            {dirName, 0, "",
             fs::exists(dir, ec) ? "is not a directory" : "content directory not found"});
        return content;
    }
    std::vector<fs::path> files;
    // Looks at this directory only, not its subfolders. A failed step sets ec and ends the loop,
    // so ec has to be tested afterwards to tell a broken listing from a finished one.
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        // Kept apart from ec, so that one entry whose status cannot be read is skipped without
        // ending the listing.
        std::error_code fileEc;
        if (Lower(it->path().extension().string()) == ".json" && it->is_regular_file(fileEc)) {
            files.push_back(it->path());
        }
    }
    if (ec) {
        faults.push_back({dirName, 0, "", "cannot list the directory: " + ec.message()});
        return content;
    }
    // Directory order is unspecified. Sorting makes the faults come out in a steady order and
    // settles which of two files with the same level counts as the first.
    std::sort(files.begin(), files.end());

    // Ordered by key, which is what puts the categories in level order at the end.
    std::map<int, std::shared_ptr<QuizDataScriptable>> byLevel;
    std::map<int, std::string> levelFile;
    bool everyLevelRead = true;
    for (const fs::path& path : files) {
        const std::string file = path.generic_string();
        std::shared_ptr<QuizDataScriptable> category;
        int level = 0;
        try {
            std::tie(category, level) = CategoryReader(file, dir, optionButtons, faults).Read(path);
        } catch (const json::exception& error) {
            // The checks above ask before they read; anything the library still refuses is a
            // fault of this file, never a stop.
            faults.push_back({file, 0, "", "bad JSON: " + WithoutTag(error)});
            // Level 0 sends the file down the unread path below, the same as one that returned no
            // level.
            category = nullptr;
            level = 0;
        }
        // The reader has already recorded why, so no further fault is added; the flag only holds
        // back the search for missing levels.
        if (level == 0) {
            everyLevelRead = false;
        } else if (const auto it = levelFile.find(level); it != levelFile.end()) {
            faults.push_back(
                {file, 0, "level",
                 "level " + std::to_string(level) + " is already used by " + it->second});
        } else {
            // The first file to claim a level keeps it. Later ones are reported against its name
            // and their category is dropped.
            levelFile[level] = file;
            byLevel[level] = std::move(category);
        }
    }
    if (static_cast<int>(files.size()) != kQuizLevelCount) {
        faults.push_back({dirName, 0, "",
                          "found " + std::to_string(files.size()) +
                              " category files (*.json); the quiz needs exactly " +
                              std::to_string(kQuizLevelCount) + ", one per level"});
    }
    // A file whose level could not be read is most likely the missing level, so naming the
    // gap would only mislead.
    if (everyLevelRead && !files.empty()) {
        // Levels 1, 2 and 2 give two faults: the repeated 2 above and the missing 3 here. An empty
        // directory is left to the count fault alone.
        for (int level = 1; level <= kQuizLevelCount; ++level) {
            if (!levelFile.contains(level)) {
                faults.push_back(
                    {dirName, 0, "", "no category file has \"level\": " + std::to_string(level)});
            }
        }
    }
    // No faults means exactly kQuizLevelCount files with different levels in range, so every level
    // is filled and position 0 is level 1. The move also turns each category into a pointer to
    // const.
    if (faults.empty()) {
        for (auto& [level, category] : byLevel) content.categories.push_back(std::move(category));
    }
    return content;
}

}  // namespace qw
