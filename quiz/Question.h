#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Assets.h"

namespace qw {

// The kind of a question: which media field it shows besides its text.
enum class QuestionType : std::int32_t {
    TEXT = 0,
    IMAGE = 1,
    AUDIO = 2,
    VIDEO = 3,
};

// Whether a quiz game is running (PLAYING) or not (NEXT: before the first game and after each end).
enum class GameStatus : std::int32_t {
    PLAYING = 0,
    NEXT = 1,
};

// One question. The answer is recognised by its text, so `correctAns` equals one of `options`
// character for character; only the media field matching `questionType` is set.
struct Question {
    std::string questionInfo;
    QuestionType questionType = QuestionType::TEXT;
    Sprite questionImage;
    AudioClip audioClip;
    VideoClip videoClip;
    std::vector<std::string> options;
    std::string correctAns;
    // The words of an AUDIO question's clip, shown under it for players who cannot hear it;
    // empty when the content gives none.
    std::string caption;
};

}  // namespace qw
