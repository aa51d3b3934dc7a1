#include "ports/linux/sdl/sdl_library.h"

#include <dlfcn.h>

// The library is loaded once for the process, as dlopen itself counts it,
// and its functions stand in for SDL's own program-wide entry points.
SdlLibrary sdl;

bool loadSdl(const char*& error) {
  static void* library;
  static bool loaded;
  if (loaded) return true;
  if (library == nullptr) library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    error = dlerror();
    return false;
  }
  void* symbol;
#define KELVO_SDL_FIND(name)                         \
  if ((symbol = dlsym(library, #name)) == nullptr) { \
    error = "libSDL2-2.0.so.0 lacks " #name;         \
    return false;                                    \
  }                                                  \
  sdl.name = reinterpret_cast<decltype(sdl.name)>(symbol);
  KELVO_SDL_FUNCTIONS(KELVO_SDL_FIND)
#undef KELVO_SDL_FIND
  loaded = true;
  return true;
}
