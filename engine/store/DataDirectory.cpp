/*
 * Finds the directory for the save file and makes sure it exists. ChooseDirectory takes the first
 * usable candidate, from the explicit argument through the environment to the home directory.
 * DataDirectory then makes the choice absolute and creates it, and SaveFilePath adds the file
 * name.
 */
#include "engine/store/DataDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace qw::engine {
namespace {

namespace fs = std::filesystem;

// An unset and an empty variable mean the same, as the XDG rules have it.
fs::path Variable(const char* name) {
    const char* value = std::getenv(name);
    // A null pointer must not reach the path constructor, so an unset variable becomes an empty
    // path.
    return value != nullptr ? fs::path(value) : fs::path();
}

fs::path HomeDirectory() {
    if (fs::path home = Variable("HOME"); !home.empty()) return home;
    // A service or a sandbox may run without HOME; the password database still knows it.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no limit; 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, which shows as a null `found`. The
    // name points into `buffer`, so it is copied into a path before returning.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
        return fs::path(found->pw_dir);
    }
    return {};
}

fs::path ChooseDirectory(const fs::path& explicitDirectory) {
    if (!explicitDirectory.empty()) return explicitDirectory;
    if (fs::path chosen = Variable("QUIZWORLD_DATA_DIR"); !chosen.empty()) return chosen;
    // A relative XDG_DATA_HOME is invalid and ignored, as the XDG rules say.
    if (fs::path xdg = Variable("XDG_DATA_HOME"); xdg.is_absolute()) return xdg / "quizworld";
    if (fs::path home = HomeDirectory(); !home.empty()) {
        return home / ".local" / "share" / "quizworld";
    }
    throw std::runtime_error(
        "cannot find a directory for saves: HOME is not set; pass --data-dir DIR or set "
        "QUIZWORLD_DATA_DIR");
}

}  // namespace

fs::path DataDirectory(const fs::path& explicitDirectory) {
    fs::path directory = ChooseDirectory(explicitDirectory);
    std::error_code error;
    // Normalizing works on the text alone: /a/../b becomes /b. If no absolute path can be made,
    // the chosen one is used as it is.
    if (fs::path absolute = fs::absolute(directory, error); !error) {
        directory = absolute.lexically_normal();
    }
    // A directory that already exists is no error here.
    fs::create_directories(directory, error);
    if (error) {
        throw std::runtime_error("cannot create the save directory \"" + directory.string() +
                                 "\": " + error.message());
    }
    if (!fs::is_directory(directory, error)) {
        throw std::runtime_error("the save directory \"" + directory.string() +
                                 "\" is not a directory");
    }
    return directory;
}

// Creates the directory, as DataDirectory does, but not the file.
fs::path SaveFilePath(const fs::path& explicitDirectory) {
    return DataDirectory(explicitDirectory) / kSaveFileName;
}

}  // namespace qw::engine
