#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "quiz/QuizContent.h"

// A category file as a teacher may write it: whatever the bytes, the loader answers with faults
// naming file, question and field, never a crash or an exception.
namespace {
const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        auto dir = std::filesystem::temp_directory_path() /
                   ("quizworld-fuzz-content-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        return dir;
    }();
    return folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(Folder() / "level1.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const qw::QuizContent content = qw::LoadQuizContent(Folder());
    if (content.ok() != content.faults.empty()) __builtin_trap();
    for (const qw::ContentFault& fault : content.faults)
        if (fault.ToString().empty()) __builtin_trap();
    return 0;
}
