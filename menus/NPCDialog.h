#pragma once

#include "menus/QuizCharacter.h"

namespace qw {

// A character that offers the quiz only (its prompt has the interact button alone).
class NPCDialog : public QuizCharacter {};

}  // namespace qw
