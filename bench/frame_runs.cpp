#include "bench/frame_runs.h"

namespace {
constexpr int kWarmUpFrames = 1200;
}  // namespace

const DisplayMode kDisplayModes[2] = {{"single", {1, 0}}, {"cycle", {2, 0}}};

std::optional<SaverRun> startBenchRun(const DisplayMode& mode, const FrameKernels& kernels) {
  std::optional<SaverRun> run = setUpSaverRun(kBenchSeed, mode.settings, RunPictures{}, nullptr, kernels);
  if (run)
    for (int i = 0; i < kWarmUpFrames; ++i) computeFrame(*run);
  return run;
}
