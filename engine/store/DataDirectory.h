#pragma once

#include <filesystem>
#include <string_view>

// Where the save file lives on this machine.
namespace qw::engine {

inline constexpr std::string_view kSaveFileName = "save.db";

// The directory for saves: `explicitDirectory` when not empty (the --data-dir flag), else
// $QUIZWORLD_DATA_DIR, else $XDG_DATA_HOME/quizworld, else ~/.local/share/quizworld. It is
// created when missing and returned as an absolute path. Throws std::runtime_error naming the
// directory when it cannot be found or created.
std::filesystem::path DataDirectory(const std::filesystem::path& explicitDirectory = {});

// The save file inside DataDirectory(explicitDirectory).
std::filesystem::path SaveFilePath(const std::filesystem::path& explicitDirectory = {});

}  // namespace qw::engine
