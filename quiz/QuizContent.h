#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "quiz/QuizDataScriptable.h"

namespace qw {

// The quiz has one category per level and three level buttons.
inline constexpr int kQuizLevelCount = 3;
// The quiz screen's option buttons; every question has exactly this many options.
inline constexpr int kQuizOptionButtons = 4;

// One thing wrong with the authored content, located as closely as the fault allows.
struct ContentFault {
    std::string file;   // the category file, or the content directory for faults of the whole set
    int question = 0;   // 1-based question number; 0 = the file (or directory) as a whole
    std::string field;  // the JSON field at fault; empty when the fault has no single field
    std::string message;

    // One line: "<file>: question <n>: <field>: <message>", leaving out the parts that are unset.
    std::string ToString() const;
};

// The categories of the quiz in level order (position 0 = level 1), or, when anything is wrong,
// every fault found and no categories at all, so broken content can never be played.
struct QuizContent {
    std::vector<std::shared_ptr<const QuizDataScriptable>> categories;
    std::vector<ContentFault> faults;

    bool ok() const { return faults.empty(); }
    // Every fault on a line of its own, as the checker and the start-up refusal print them.
    std::string FaultReport() const;
};

// Loads every *.json file directly in `dir` as one category, ordered by its "level" field, with
// media paths taken relative to that file, and checks the whole set. Never throws for bad
// content: each fault found goes into the result's `faults`.
QuizContent LoadQuizContent(const std::filesystem::path& dir,
                            int optionButtons = kQuizOptionButtons);

}  // namespace qw
