#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/runtime/Settings.h"
#include "engine/runtime/StartupFaults.h"
#include "platform/Settings.h"

// A settings file as a user edits it: every line is read or reported, nothing crashes, and an
// echoed line stays short.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("quizworld-fuzz-settings-" + std::to_string(getpid()) + ".conf");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    qw::engine::StartupFaults::Clear();
    qw::engine::LoadSettingsFile(file, true);
    for (const std::string& fault : qw::engine::StartupFaults::All())
        if (fault.size() > file.string().size() + 600) __builtin_trap();
    for (const auto& setting : qw::engine::KnownSettings()) qw::Settings::Get(setting.name);
    return 0;
}
