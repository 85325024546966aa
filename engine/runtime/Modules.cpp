#include "engine/runtime/Modules.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace fs = std::filesystem;

namespace qw::engine {

namespace {

struct Opened {
    void* handle = nullptr;
    std::string error;  // why it could not be opened; asked once a process
};

std::mutex gMutex;
std::map<std::string, Opened, std::less<>> gOpened;

// Where modules may be, in the order they are looked for.
std::vector<fs::path> ModuleDirectories() {
    if (const char* dir = std::getenv("QUIZWORLD_MODULE_DIR"); dir && *dir) return {dir};
    std::vector<fs::path> dirs;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        dirs.push_back(exe.parent_path());
        dirs.push_back(exe.parent_path() / ".." / "lib" / "quizworld");
    }
#ifdef QW_MODULE_DIR
    dirs.emplace_back(QW_MODULE_DIR);
#endif
    return dirs;
}

void* Open(const std::string& name, std::string& error) {
    const std::string file = ModuleFileName(name);
    std::string looked;
    for (const fs::path& dir : ModuleDirectories()) {
        const fs::path path = dir / file;
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) {
            looked += (looked.empty() ? "" : ", ") + dir.lexically_normal().string();
            continue;
        }
        // Every symbol resolved now: a module that does not fit the program fails here, with the
        // name of what is missing, and not in the middle of a run.
        if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
        const char* why = dlerror();
        error = "cannot open the module " + path.lexically_normal().string() + ": " +
                (why ? why : "unknown error");
        return nullptr;
    }
    error = "the module " + file + " is missing (looked in " + looked + ")";
    return nullptr;
}

}  // namespace

std::string ModuleFileName(const std::string& name) {
    return "quizworld-" + name + ".so";
}

void* ModuleSymbol(const std::string& name, const char* symbol, std::string& error) {
    std::lock_guard lock(gMutex);
    auto it = gOpened.find(name);
    if (it == gOpened.end()) {
        Opened opened;
        opened.handle = Open(name, opened.error);
        it = gOpened.emplace(name, std::move(opened)).first;
    }
    if (!it->second.handle) {
        error = it->second.error;
        return nullptr;
    }
    dlerror();
    if (void* address = dlsym(it->second.handle, symbol)) return address;
    error = "the module " + ModuleFileName(name) + " has no " + symbol;
    return nullptr;
}

bool ModuleLoaded(const std::string& name) {
    std::lock_guard lock(gMutex);
    const auto it = gOpened.find(name);
    return it != gOpened.end() && it->second.handle;
}

}  // namespace qw::engine
