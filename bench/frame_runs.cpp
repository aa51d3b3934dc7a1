#include "bench/frame_runs.h"

#include "render/pictures.h"
#include "render/shade.h"
#include "settings/settings.h"
#include "shell/saver_steps.h"
#include "sim/field.h"
#include "sim/movers.h"
#include "sim/rain.h"

namespace {
constexpr int kWarmUpFrames = 1200;
}  // namespace

const DisplayMode kDisplayModes[2] = {{"single", {1, 0}}, {"cycle", {2}}};

bool startBenchRun(const DisplayMode& mode, const FrameKernels& kernels) {
  tearDownSaverRun();
  resetRunState();
  if (!setUpSaverRun(settingsFileFrom(mode.settings.data(), mode.settings.size()), kBenchSeed)) return false;
  useFrameKernels(kernels);
  for (int i = 0; i < kWarmUpFrames; ++i) computeFrame();
  return true;
}
