#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Ui.h"

// Label text with colour mark-up, as content and players write it: every byte sequence splits
// into runs whose text, joined, is the input without the mark-up that was understood.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t length = 0;
    for (const qw::TextRun& run : qw::ParseColorMarkup(text, qw::Color::White())) {
        if (run.text.empty()) __builtin_trap();
        length += run.text.size();
    }
    if (length > size) __builtin_trap();
    return 0;
}
