// The Linux program's full-screen hosts as one table, as SDL keeps its
// video drivers: each row a name, whether the environment offers what the
// host needs, and how it is made; the first row offered shows the saver.
// Each host defines its own maker (sdl/, wayland/); none connects to
// anything before it opens.
#pragma once

#include <memory>

#include "shell/platform.h"

// What the environment says of the displays: WAYLAND_DISPLAY (null when
// unset) and whether --x11 was given.
struct HostEnvironment {
  const char* waylandDisplay;
  bool x11Asked;
};

struct SaverHostEntry {
  const char* name;
  bool (*offered)(const HostEnvironment& environment);
  std::unique_ptr<SaverDisplay> (*make)();
};

// The hosts' makers, each defined with its host.
std::unique_ptr<SaverDisplay> makeWaylandHost();
std::unique_ptr<SaverDisplay> makeSdlHost();

// The first host that the environment offers: the compositor's own
// surfaces where a Wayland compositor is named, unless --x11 asks for the
// X server; else SDL's windows, which take any environment and say
// themselves why there is nothing to show on.
const SaverHostEntry& chooseSaverHost(const HostEnvironment& environment);
