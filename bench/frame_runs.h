// What the benchmark programs share: a run set up afresh in either display
// mode, and the frame as first written, the reference of every speed-up.
#pragma once

#include <cstdint>
#include <vector>

#include "render/frame_kernels.h"
#include "shell/saver_steps.h"

struct DisplayMode {
  const char* name;
  std::vector<char> settings;  // the bytes of kelvo.ini
};

extern const DisplayMode kDisplayModes[2];  // single picture (picture 0), cycle

constexpr uint32_t kBenchSeed = 1700000000;

// The program-wide state as a new process has it, the run's set-up with
// kelvo.ini for the mode and kBenchSeed, then the kernels and 1,200
// frames, so that rain has fallen and rings have spread before anything is
// measured. False when memory could not be had.
bool startBenchRun(const DisplayMode& mode, const FrameKernels& kernels);
