// Runs share nothing: several seeds stepped at once on threads give, frame
// for frame, what each gives when the runs are made one after another.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "run/saver_run.h"

namespace {

struct Seeded {
  uint32_t seed;
  SaverSettings settings;
};

// A digest of each frame of a run in a downpour, so that the seed places a
// raindrop from the first frame on.
std::vector<uint64_t> frameDigests(const Seeded& start, int frames) {
  SaverRun run = setUpSaverRun(start.seed, start.settings, RunPictures{}, nullptr, chooseFrameKernels()).value();
  run.rain = {0, 4};
  std::vector<uint64_t> digests;
  for (int frame = 0; frame < frames; ++frame) {
    computeFrame(run);
    uint64_t digest = 14695981039346656037u;
    for (Pixel p : run.frame->pixel) digest = (digest ^ p) * 1099511628211u;
    digests.push_back(digest);
  }
  return digests;
}

TEST(ParallelRuns, SeedsOnThreadsGiveTheFramesTheyGiveOneAfterAnother) {
  constexpr int kFrames = 400;
  const Seeded starts[] = {{1, {2, 0}}, {12345, {1, 1}}, {1700000000, {2, 0}}, {1700000001, {1, 1}}};
  std::vector<std::vector<uint64_t>> alone;
  for (const Seeded& start : starts) alone.push_back(frameDigests(start, kFrames));
  // The seeds do tell the runs apart.
  EXPECT_NE(alone[0], alone[2]);
  EXPECT_NE(alone[1], alone[3]);

  std::vector<std::vector<uint64_t>> together(std::size(starts));
  std::vector<std::thread> threads;
  for (size_t i = 0; i < std::size(starts); ++i)
    threads.emplace_back([&, i] { together[i] = frameDigests(starts[i], kFrames); });
  for (std::thread& thread : threads) thread.join();
  for (size_t i = 0; i < std::size(starts); ++i) EXPECT_EQ(together[i], alone[i]) << "seed " << starts[i].seed;
}

}  // namespace
