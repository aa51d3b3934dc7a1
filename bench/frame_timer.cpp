// kelvo-frame-timer: whole frames in both display modes, the frame as first
// written and computeFrame with every kernel set this processor runs, timed
// with the standard clock. For builds without Google Benchmark, such as the
// 32-bit Windows one; kelvo-bench measures more where it builds.
//
//   kelvo-frame-timer [blocks [frames]]    default: 15 blocks of 100 frames
//
// Each run is warmed up, then timed in blocks of frames; the figure is the
// median block, in microseconds per frame, which the machine's other work
// disturbs little when the blocks are short and many.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/frame_runs.h"
#include "shell/saver_steps.h"

namespace fs = std::filesystem;

namespace {

double medianMicrosecondsPerFrame(void (*frame)(), int blocks, int frames) {
  for (int i = 0; i < kWarmUpFrames; ++i) frame();
  std::vector<double> perFrame;
  for (int block = 0; block < blocks; ++block) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) frame();
    std::chrono::duration<double, std::micro> time = std::chrono::steady_clock::now() - start;
    perFrame.push_back(time.count() / frames);
  }
  std::sort(perFrame.begin(), perFrame.end());
  return perFrame[perFrame.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int blocks = argc > 1 ? std::atoi(argv[1]) : 15;
  int frames = argc > 2 ? std::atoi(argv[2]) : 100;
  if (blocks < 1 || frames < 1) {
    std::fprintf(stderr, "usage: kelvo-frame-timer [blocks [frames]]\n");
    return 2;
  }
  fs::path directory =
      fs::temp_directory_path() /
      ("kelvo-frame-timer-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(directory);
  std::printf("preferred kernel set: %s; median of %d blocks of %d frames\n", preferredFrameKernels().name, blocks,
              frames);
  std::printf("%-8s %-16s %12s %10s\n", "mode", "frame", "us/frame", "speed-up");
  for (const DisplayMode& mode : kDisplayModes) {
    const FrameKernels& plain = *availableFrameKernels().front();
    if (!startBenchRun(directory, mode, plain)) return 1;
    double straight = medianMicrosecondsPerFrame(computeFrameStraight, blocks, frames);
    std::printf("%-8s %-16s %12.1f\n", mode.name, "straight scalar", straight);
    for (const FrameKernels* kernels : availableFrameKernels()) {
      if (!startBenchRun(directory, mode, *kernels)) return 1;
      double time = medianMicrosecondsPerFrame(computeFrame, blocks, frames);
      std::printf("%-8s %-16s %12.1f %9.2fx\n", mode.name, kernels->name, time, straight / time);
    }
    std::fflush(stdout);
  }
  tearDownSaverRun();
  fs::remove_all(directory);
  return 0;
}
