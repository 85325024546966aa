#pragma once

#include <string>

// The parts of the engine that pull in large libraries (the window with SDL and OpenGL, the
// media libraries, libcurl) are shared modules beside the program, opened when they are first
// needed, so a headless start loads none of them. A module is found, in this order, in
// $QUIZWORLD_MODULE_DIR, beside the program, in ../lib/quizworld from the program, and in the
// build tree the program was built in.
namespace qw::engine {

// The file name of a module: "quizworld-" + name + ".so".
std::string ModuleFileName(const std::string& name);

// The address of `symbol` in the module `name`, which is opened on first use and stays open.
// nullptr with `error` naming the file and what went wrong when the module cannot be found or
// opened, or lacks the symbol.
void* ModuleSymbol(const std::string& name, const char* symbol, std::string& error);

// Whether the module `name` has been opened in this process (diagnostics and tests).
bool ModuleLoaded(const std::string& name);

}  // namespace qw::engine
