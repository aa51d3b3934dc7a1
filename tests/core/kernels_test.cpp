// Every kernel set this processor runs against the plain kernels, on random
// inputs and on real runs, and the fused frame against the frame computed in
// whole passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "frame/frame_kernels.h"
#include "render/pictures.h"
#include "render/shade.h"
#include "run/saver_run.h"
#include "sim/drop.h"

namespace {

std::vector<FrameKernels> kernelSets() {
  FrameKernelSets sets = availableFrameKernels();
  return {sets.begin(), sets.end()};
}

}  // namespace

// For the names of the tests that take a set.
void PrintTo(const FrameKernels& kernels, std::ostream* out) { *out << kernels.name; }

namespace {

std::string setName(const testing::TestParamInfo<FrameKernels>& info) {
  std::string name = info.param.name;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

// Heights from -limit to limit, each cell drawn independently.
std::vector<int32_t> randomField(std::mt19937& random, int32_t limit) {
  std::uniform_int_distribution<int32_t> height(-limit, limit);
  std::vector<int32_t> field(kCellCount);
  for (int32_t& h : field) h = height(random);
  return field;
}

std::vector<Pixel> randomPicture(std::mt19937& random) {
  std::vector<Pixel> picture(kCellCount);
  for (Pixel& p : picture) p = static_cast<Pixel>(random());
  return picture;
}

// The first differing element, or -1.
template <typename T>
int firstDifference(const std::vector<T>& a, const std::vector<T>& b) {
  auto [left, right] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return left == a.end() ? -1 : static_cast<int>(left - a.begin());
}

class FastKernels : public testing::TestWithParam<FrameKernels> {};

// Field contents that reach every part of the step: the border must stay as
// it is even when not 0, and large magnitudes exercise the shifts of
// negative sums. 2^27 keeps the sum of eight neighbours inside 32 bits.
TEST_P(FastKernels, PropagateGivesThePlainHeights) {
  std::mt19937 random(7);
  for (int32_t limit : {1, 64, 5000, 1 << 20, 1 << 27}) {
    std::vector<int32_t> previous = randomField(random, limit);
    std::vector<int32_t> current = randomField(random, limit);
    // Whole field, a single row, and the first and last rows alone.
    for (auto [firstRow, endRow] : {std::pair{1, kHeight - 1}, {200, 201}, {1, 2}, {kHeight - 2, kHeight - 1}}) {
      std::vector<int32_t> expected = current;
      std::vector<int32_t> actual = current;
      propagateRows(expected.data(), previous.data(), firstRow, endRow);
      GetParam().propagateRows(actual.data(), previous.data(), firstRow, endRow);
      int at = firstDifference(expected, actual);
      ASSERT_EQ(at, -1) << "limit " << limit << ", rows " << firstRow << " to " << endRow << ": cell (" << at % kWidth
                        << ", " << at / kWidth << ")";
    }
  }
}

// Heights and lights chosen so that the plain kernel's products stay inside
// 32 bits. Large slopes push the samples against every edge of the picture;
// far lights make the falloff saturate.
TEST_P(FastKernels, ShadeGivesThePlainFrame) {
  struct Case {
    int32_t heightLimit;
    int32_t lightLimit;
  } cases[] = {{0, 600}, {40, 600}, {3000, 600}, {40000, 1500}, {1 << 18, 1000}, {2000, 30000}};
  std::mt19937 random(11);
  std::vector<Pixel> background = randomPicture(random);
  for (const Case& c : cases) {
    std::vector<int32_t> heights = randomField(random, c.heightLimit);
    std::uniform_int_distribution<int32_t> place(-c.lightLimit, c.lightLimit);
    for (int light = 0; light < 4; ++light) {
      LightPosition position = {place(random), place(random)};
      std::vector<Pixel> expected(kCellCount, 0xDEADBEEF);
      std::vector<Pixel> actual(kCellCount, 0xDEADBEEF);
      shadeRows(expected.data(), heights.data(), background.data(), position, 1, kHeight - 1);
      GetParam().shadeRows(actual.data(), heights.data(), background.data(), position, 1, kHeight - 1);
      int at = firstDifference(expected, actual);
      ASSERT_EQ(at, -1) << "heights to " << c.heightLimit << ", light (" << position.x << ", " << position.y
                        << "): pixel (" << at % kWidth << ", " << at / kWidth << ")";
    }
  }
}

// The fused kernel against the plain step of row y + 1 followed by the plain
// shading of row y, row after row: over bands of rows at the top, in the
// middle and at the bottom, and over a single row.
TEST_P(FastKernels, PropagateAndShadeRowsGiveThePlainStepsThenShading) {
  struct Band {
    int firstRow, endRow;
  } bands[] = {{1, 40}, {150, 151}, {200, 203}, {300, kHeight - 2}};
  std::mt19937 random(19);
  std::vector<Pixel> background = randomPicture(random);
  for (int32_t limit : {40, 5000, 1 << 18}) {
    std::vector<int32_t> previous = randomField(random, limit);
    std::vector<int32_t> start = randomField(random, limit);
    for (Band band : bands) {
      LightPosition light = {static_cast<int32_t>(random() % 1000) - 250, static_cast<int32_t>(random() % 800) - 200};
      std::vector<int32_t> expectedField = start, actualField = start;
      std::vector<Pixel> expectedFrame(kCellCount, 0xDEADBEEF), actualFrame(kCellCount, 0xDEADBEEF);
      for (int y = band.firstRow; y < band.endRow; ++y) {
        propagateRows(expectedField.data(), previous.data(), y + 1, y + 2);
        shadeRows(expectedFrame.data(), expectedField.data(), background.data(), light, y, y + 1);
      }
      GetParam().propagateAndShadeRows(actualFrame.data(), actualField.data(), previous.data(), background.data(),
                                       light, band.firstRow, band.endRow);
      std::string rows = "limit " + std::to_string(limit) + ", rows " + std::to_string(band.firstRow) + " to " +
                         std::to_string(band.endRow);
      int at = firstDifference(expectedField, actualField);
      ASSERT_EQ(at, -1) << rows << ": cell (" << at % kWidth << ", " << at / kWidth << ")";
      at = firstDifference(expectedFrame, actualFrame);
      ASSERT_EQ(at, -1) << rows << ": pixel (" << at % kWidth << ", " << at / kWidth << ")";
    }
  }
}

TEST_P(FastKernels, BlendGivesThePlainPictureForEveryWeight) {
  std::mt19937 random(13);
  std::vector<Pixel> from = randomPicture(random);
  std::vector<Pixel> to = randomPicture(random);
  std::vector<Pixel> expected(kCellCount), actual(kCellCount);
  // Weights outside 0 to 255 never occur in a run but must still agree.
  std::vector<int> weights = {256, 257, -1, -256, 1000, -32768, 32767};
  for (int t = 0; t < 256; ++t) weights.push_back(t);
  for (int t : weights) {
    blendPixels(expected.data(), from.data(), to.data(), static_cast<int16_t>(t), 0, kCellCount);
    GetParam().blendPixels(actual.data(), from.data(), to.data(), static_cast<int16_t>(t), 0, kCellCount);
    int at = firstDifference(expected, actual);
    ASSERT_EQ(at, -1) << "t " << t << ": pixel " << at;
  }
}

// Every pair of channel values, in every channel and the fourth byte at once,
// for every weight; and ranges whose ends fall between vector steps.
TEST_P(FastKernels, BlendGivesThePlainPixelsForEveryChannelPairAndRange) {
  std::vector<Pixel> from(65536), to(65536);
  for (uint32_t i = 0; i < 65536; ++i) {
    uint32_t a = i >> 8, b = i & 0xFF;
    from[i] = a << 24 | a << 16 | (255 - a) << 8 | a;
    to[i] = b << 24 | (255 - b) << 16 | b << 8 | b;
  }
  std::vector<Pixel> expected(from.size()), actual(from.size());
  for (int t = 0; t < 256; ++t) {
    blendPixels(expected.data(), from.data(), to.data(), static_cast<int16_t>(t), 0, 65536);
    GetParam().blendPixels(actual.data(), from.data(), to.data(), static_cast<int16_t>(t), 0, 65536);
    ASSERT_EQ(firstDifference(expected, actual), -1) << "t " << t;
  }
  for (auto [first, end] : {std::pair{0, 7}, {3, 1000}, {5, 5}, {1, 2}, {9, 65536}}) {
    std::fill(expected.begin(), expected.end(), 0xDEADBEEF);
    std::fill(actual.begin(), actual.end(), 0xDEADBEEF);
    blendPixels(expected.data(), from.data(), to.data(), 77, first, end);
    GetParam().blendPixels(actual.data(), from.data(), to.data(), 77, first, end);
    ASSERT_EQ(firstDifference(expected, actual), -1) << "pixels " << first << " to " << end;
  }
}

INSTANTIATE_TEST_SUITE_P(EachSet, FastKernels, testing::ValuesIn(kernelSets()), setName);

// Drops pressed row by row, the rows in any order and the drops of a row one
// after another, leave the heights of drops pressed whole one after
// another, also where they overlap and where they cross the border.
TEST(DropRows, PressedRowByRowGiveTheHeightsOfWholeDrops) {
  const Drop drops[] = {{256, 192, 10, 6500}, {260, 195, 10, 1000}, {511, 383, 10, 6500}, {1, 1, 10, 1000},
                        {-5, 100, 10, 6500},  {300, 5, 30, 2000},   {100, 100, 0, 6500},  {400, 380, 10, 1000}};
  std::mt19937 random(17);
  std::vector<int32_t> start = randomField(random, 4000);
  for (int i = 0; i < kWidth; ++i) start[i] = start[(kHeight - 1) * kWidth + i] = 0;
  for (int i = 0; i < kHeight; ++i) start[i * kWidth] = start[i * kWidth + kWidth - 1] = 0;

  auto whole = std::make_unique<HeightField>();
  auto rowByRow = std::make_unique<HeightField>();
  std::copy(start.begin(), start.end(), whole->cell);
  std::copy(start.begin(), start.end(), rowByRow->cell);
  for (const Drop& d : drops) stampDrop(*whole, d.x, d.y, d.radius, d.depth);
  // Bottom to top, the border rows and rows no drop reaches included.
  for (int32_t row = kHeight - 1; row >= 0; --row)
    for (const Drop& d : drops) pressDropRow(rowByRow->cell, d, row);
  int at = firstDifference(std::vector<int32_t>(whole->cell, whole->cell + kCellCount),
                           std::vector<int32_t>(rowByRow->cell, rowByRow->cell + kCellCount));
  EXPECT_EQ(at, -1) << "cell (" << at % kWidth << ", " << at / kWidth << ")";
}

// A drop reaches rows y - radius to y + radius - 1, inside the interior.
TEST(DropRows, ADropReachesTheRowsOfItsSquareInsideTheInterior) {
  struct Case {
    Drop drop;
    int32_t row;
    bool reached;
  } cases[] = {
      {{256, 192, 10, 6500}, 181, false}, {{256, 192, 10, 6500}, 182, true}, {{256, 192, 10, 6500}, 201, true},
      {{256, 192, 10, 6500}, 202, false}, {{1, 1, 10, 1000}, 0, false},      {{1, 1, 10, 1000}, 1, true},
      {{511, 383, 10, 6500}, 373, true},  {{511, 383, 10, 6500}, 382, true}, {{511, 383, 10, 6500}, 383, false},
      {{100, 100, 0, 6500}, 100, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dropReachesRow(c.drop, c.row), c.reached) << "drop at " << c.drop.y << ", row " << c.row;
}

// Real runs, two at a time in one process: computeFrame with a kernel set
// beside the frame as first written, whole passes of the plain kernels in
// the run's order, compared frame by frame, heights and pixels.
class SideBySide : public testing::Test {
 protected:
  // Both runs alike but for the kernels the fast one is given.
  void start(SaverSettings settings, const FrameKernels& kernels) {
    fast.emplace(setUpSaverRun(424242, settings, RunPictures{}, nullptr, kernels).value());
    plain.emplace(setUpSaverRun(424242, settings, RunPictures{}, nullptr, plainFrameKernels()).value());
  }
  // A downpour in both, so that a raindrop falls every frame, border cells included.
  void downpour() { fast->rain = plain->rain = {0, 4}; }

  // Both runs one frame on; a failure names the first cell that differs.
  testing::AssertionResult step(int frame) {
    computeFrame(*fast);
    computeFrameStraight(*plain);
    const int32_t* fastHeights = fast->fields.current->cell;
    const int32_t* plainHeights = plain->fields.current->cell;
    const int32_t* height = std::mismatch(fastHeights, fastHeights + kCellCount, plainHeights).first;
    if (height != fastHeights + kCellCount) return where("height", frame, static_cast<int>(height - fastHeights));
    const Pixel* fastPixels = fast->frame->pixel;
    const Pixel* pixel = std::mismatch(fastPixels, fastPixels + kCellCount, plain->frame->pixel).first;
    if (pixel != fastPixels + kCellCount) return where("pixel", frame, static_cast<int>(pixel - fastPixels));
    return testing::AssertionSuccess();
  }
  testing::AssertionResult where(const char* what, int frame, int at) const {
    return testing::AssertionFailure() << fast->kernels.name << ", mode " << int{fast->settings.displayMode}
                                       << ", frame " << frame << ": " << what << " (" << at % kWidth << ", "
                                       << at / kWidth << ")";
  }

  std::optional<SaverRun> fast, plain;
};

// Two dry spells, then showers; the second mover comes to rest at frame
// 2188; nearly four rounds of the cycle.
TEST_F(SideBySide, ThousandsOfFramesWithTheChosenKernelsEqualThePlainOnes) {
  start({2, 0}, chooseFrameKernels());
  for (int frame = 1; frame <= 3000; ++frame) ASSERT_TRUE(step(frame));
}

class EachSetSideBySide : public SideBySide, public testing::WithParamInterface<FrameKernels> {};

TEST_P(EachSetSideBySide, FramesAndHeightsInADownpourEqualThePlainOnes) {
  for (SaverSettings settings : {SaverSettings{1, 1}, SaverSettings{2, 0}}) {
    start(settings, GetParam());
    downpour();
    for (int frame = 1; frame <= 300; ++frame) ASSERT_TRUE(step(frame));
  }
}

INSTANTIATE_TEST_SUITE_P(EachSet, EachSetSideBySide, testing::ValuesIn(kernelSets()), setName);

}  // namespace
