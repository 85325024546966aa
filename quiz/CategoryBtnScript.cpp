/*
 * Writes a category's title and its stored result over the question total onto a button, skipping
 * whichever label is not set.
 */
#include "quiz/CategoryBtnScript.h"

#include "data/SaveData.h"
#include "platform/Format.h"

namespace qw {

void CategoryBtnScript::SetButton(const std::string& title, int totalQuestion) {
    if (categoryTitleText) categoryTitleText->SetText(title);
    if (scoreText)
        scoreText->SetText(FormatNumber(SaveData::Read(keys::LevelResult(title))) + "/" +
                           FormatNumber(totalQuestion));
}

}  // namespace qw
