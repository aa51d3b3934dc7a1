/*
 * Picks the full-screen host by walking a table in order and taking the first row whose test
 * passes.
 */
#include "ports/linux/saver_hosts.h"

#include <iterator>

namespace {

bool given(const char* value) { return value != nullptr && value[0] != '\0'; }

bool waylandOffered(const HostEnvironment& environment) {
  return given(environment.waylandDisplay) && !environment.x11Asked;
}

bool anyEnvironment(const HostEnvironment&) { return true; }

// Order matters: the sdl row accepts any environment, so a row after it would never be chosen.
const SaverHostEntry kSaverHosts[] = {
    {"wayland", waylandOffered, makeWaylandHost},
    {"sdl", anyEnvironment, makeSdlHost},
};

}  // namespace

const SaverHostEntry& chooseSaverHost(const HostEnvironment& environment) {
  for (const SaverHostEntry& host : kSaverHosts)
    if (host.offered(environment)) return host;
  return kSaverHosts[std::size(kSaverHosts) - 1];
}
