#pragma once

#include <string>
#include <vector>

#include "quiz/Question.h"

namespace qw {

// One category of questions, one per quiz level. Categories are shared, read-only content: the
// quiz holds them as std::shared_ptr<const QuizDataScriptable> and never changes a question.
struct QuizDataScriptable {
    std::string categoryName;
    std::vector<Question> questions;  // in authored order
};

}  // namespace qw
