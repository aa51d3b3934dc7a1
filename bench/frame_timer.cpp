// kelvo-frame-timer: whole frames in both display modes, the frame as first
// written and computeFrame with every kernel set this processor runs, timed
// with the standard clock. For builds without Google Benchmark, such as the
// 32-bit Windows one; kelvo-bench measures more where it builds.
//
//   kelvo-frame-timer [rounds [frames]]    default: 60 rounds of 10 frames
//
// Every set gives the same frames, so one run per mode serves them all: after
// a warm-up, each round times a short block of frames with each of them in
// turn, and each figure is the median block, in microseconds per frame. Taken
// in turns on neighbouring frames, the figures meet the same scene and the
// same disturbances of a shared machine, which a speed-up then divides out.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/frame_runs.h"
#include "run/saver_run.h"

namespace {

// A way to compute a frame: the frame as first written, or computeFrame
// with one kernel set.
struct FrameVariant {
  std::string name;
  void (*frame)(SaverRun&);
  FrameKernels kernels;
  std::vector<double> microsecondsPerFrame;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 60;
  int frames = argc > 2 ? std::atoi(argv[2]) : 10;
  if (rounds < 1 || frames < 1) {
    std::fprintf(stderr, "usage: kelvo-frame-timer [rounds [frames]]\n");
    return 2;
  }
  std::printf("preferred kernel set: %s; median of %d rounds of %d frames\n", chooseFrameKernels().name, rounds,
              frames);
  std::printf("%-8s %-16s %12s %10s\n", "mode", "frame", "us/frame", "speed-up");
  const FrameKernels plain = plainFrameKernels();
  for (const DisplayMode& mode : kDisplayModes) {
    std::vector<FrameVariant> variants = {{"straight scalar", computeFrameStraight, plain, {}}};
    for (const FrameKernels& kernels : availableFrameKernels())
      variants.push_back({kernels.name, computeFrame, kernels, {}});
    std::optional<SaverRun> run = startBenchRun(mode, plain);
    if (!run) return 1;
    for (int round = 0; round < rounds; ++round) {
      for (FrameVariant& variant : variants) {
        run->kernels = variant.kernels;
        variant.frame(*run);  // brings this variant's code and tables into the caches
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) variant.frame(*run);
        std::chrono::duration<double, std::micro> time = std::chrono::steady_clock::now() - start;
        variant.microsecondsPerFrame.push_back(time.count() / frames);
      }
    }
    double straight = median(variants.front().microsecondsPerFrame);
    for (const FrameVariant& variant : variants) {
      double time = median(variant.microsecondsPerFrame);
      std::printf("%-8s %-16s %12.1f", mode.name, variant.name.c_str(), time);
      if (&variant != &variants.front()) std::printf(" %9.2fx", straight / time);
      std::printf("\n");
    }
    std::fflush(stdout);
  }
  return 0;
}
