#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Ui.h"

namespace qw {

// A category button that shows a category's title and its last result, such as "3/5".
class CategoryBtnScript : public Component {
  public:
    Ref<TextLabel> categoryTitleText;
    Ref<TextLabel> scoreText;
    Ref<Button> btn;

    const Ref<Button>& Btn() const noexcept { return btn; }

    // The title, and the result stored under the title (0 when none) over `totalQuestion`.
    void SetButton(const std::string& title, int totalQuestion);
};

}  // namespace qw
