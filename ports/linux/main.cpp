// kelvo's first moment: the signals that end a run are caught before the
// system loads the seventy-odd libraries of the displays and the dialog,
// which takes tens of milliseconds and would otherwise leave a saver
// daemon's SIGTERM ending the process by the signal instead of with 0.
// Only the C library is loaded before this main; the rest of the program
// is a module (program.cpp) loaded once the handlers are in place.
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "ports/linux/process/ending_signals.h"
#include "ports/linux/program.h"

namespace {

// Prints "kelvo: WHAT: DETAIL" as one line, whatever DETAIL holds. Not
// printErrorLine, whose std::string would load the C++ runtime before main.
void printLoadError(const char* what, const char* detail) {
  char line[512];
  std::snprintf(line, sizeof line, "kelvo: %s: %s", what, detail ? detail : "unknown error");
  for (char* c = line; *c; ++c)
    if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f) *c = '?';
  std::fprintf(stderr, "%s\n", line);
}

// The module beside the program (a build tree), else where it is installed
// relative to the program's folder. Null, with the reason printed, where
// neither is there or it does not load.
void* loadProgramModule() {
  char program[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
  char* lastSlash = nullptr;
  if (length > 0) {
    program[length] = '\0';
    lastSlash = std::strrchr(program, '/');
  }
  if (!lastSlash) {
    printLoadError("cannot find the program's folder", "/proc/self/exe is not readable");
    return nullptr;
  }
  lastSlash[1] = '\0';
  char module[sizeof program + sizeof KELVO_PROGRAM_MODULE_FOLDER + sizeof KELVO_PROGRAM_MODULE_NAME];
  for (const char* folder : {"", KELVO_PROGRAM_MODULE_FOLDER "/"}) {
    std::snprintf(module, sizeof module, "%s%s%s", program, folder, KELVO_PROGRAM_MODULE_NAME);
    if (::access(module, F_OK) != 0) continue;
    void* loaded = ::dlopen(module, RTLD_NOW | RTLD_LOCAL);
    if (!loaded) printLoadError("cannot load " KELVO_PROGRAM_MODULE_NAME, ::dlerror());
    return loaded;
  }
  printLoadError("cannot find " KELVO_PROGRAM_MODULE_NAME,
                 "neither beside the program nor in " KELVO_PROGRAM_MODULE_FOLDER);
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  catchEndingSignals();
  void* module = loadProgramModule();
  if (!module) return 1;
  auto entry = reinterpret_cast<int (*)(int, char**)>(::dlsym(module, "kelvoProgramMain"));
  if (!entry) {
    printLoadError("cannot start " KELVO_PROGRAM_MODULE_NAME, ::dlerror());
    return 1;
  }
  return entry(argc, argv);
}
