// What the benchmark programs share: a run set up afresh in either display
// mode, and the frame as first written, the reference of every speed-up.
#pragma once

#include <cstdint>
#include <optional>

#include "frame/frame_kernels.h"
#include "run/saver_run.h"

struct DisplayMode {
  const char* name;
  SaverSettings settings;
};

extern const DisplayMode kDisplayModes[2];  // single picture (picture 0), cycle

constexpr uint32_t kBenchSeed = 1700000000;

// A run in the mode, set up with kBenchSeed and the kernels, after 1,200
// frames, so that rain has fallen and rings have spread before anything is
// measured. Empty when memory could not be had.
std::optional<SaverRun> startBenchRun(const DisplayMode& mode, const FrameKernels& kernels);
