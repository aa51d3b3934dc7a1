#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "render/pictures.h"
#include "settings/settings.h"

namespace {

int channel(Pixel p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

Pixel pixelOf(int r, int g, int b, int fourth = 0) {
  return static_cast<Pixel>((fourth << 24) | (r << 16) | (g << 8) | b);
}

// Three small-valued pictures whose every pixel tells which picture it is.
class PicturesTest : public testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < kPictureCount; ++i) {
      pictures[i].assign(kCellCount, pixelOf(10 + 100 * i, 20 + 100 * i, 30 + 100 * i, 0xAB));
      runPictures.picture[i] = pictures[i].data();
    }
  }
  void advanceCycle() { ::advanceCycle(cycleState, runPictures, blendPixels, *backgroundImage); }

  std::vector<Pixel> pictures[kPictureCount];
  RunPictures runPictures;
  CycleState cycleState = kCycleStart;
  std::unique_ptr<BackgroundImage> backgroundImage = std::make_unique<BackgroundImage>();
};

}  // namespace

TEST(Blend, EachChannelIsFromPlusTheFlooredWeightedDifference) {
  struct Case {
    int from, to, t, expected;
  } cases[] = {{128, 64, 128, 96}, {255, 0, 1, 254},   {255, 0, 255, 0}, {0, 255, 255, 254},
               {100, 200, 1, 100}, {200, 100, 1, 199}, {7, 7, 200, 7},   {0, 255, 0, 0}};
  for (const Case& c : cases) {
    for (int shift : {0, 8, 16}) {
      Pixel from = static_cast<Pixel>(c.from) << shift;
      Pixel to = static_cast<Pixel>(c.to) << shift;
      Pixel out = 0;
      blendPixels(&out, &from, &to, static_cast<int16_t>(c.t), 0, 1);
      EXPECT_EQ(channel(out, shift), c.expected) << c.from << "->" << c.to << " t " << c.t << " shift " << shift;
      EXPECT_EQ(out & ~(Pixel{0xFF} << shift), 0u);
    }
  }
}

TEST(Blend, ChannelsDoNotDisturbEachOtherForAnyWeight) {
  // Random pixels, every weight: red and blue share one word, and a borrow
  // or a wrapped product must not leak between them.
  uint32_t state = 12345;
  auto next = [&] { return state = state * 1664525u + 1013904223u; };
  std::vector<Pixel> from(4096), to(4096), out(4096);
  for (int t = 0; t < 256; ++t) {
    for (size_t i = 0; i < from.size(); ++i) from[i] = next(), to[i] = next();
    blendPixels(out.data(), from.data(), to.data(), static_cast<int16_t>(t), 0, static_cast<int>(from.size()));
    for (size_t i = 0; i < from.size(); ++i) {
      for (int shift : {0, 8, 16}) {
        int a = channel(from[i], shift), b = channel(to[i], shift);
        int difference = (b - a) * t;
        int floored = difference >= 0 ? difference / 256 : -((-difference + 255) / 256);
        ASSERT_EQ(channel(out[i], shift), a + floored) << "t " << t;
      }
      ASSERT_EQ(out[i] >> 24, 0u);
    }
  }
}

TEST_F(PicturesTest, SinglePictureModeCopiesTheChosenPictureWithItsFourthBytes) {
  for (uint8_t index = 0; index < kPictureCount; ++index) {
    loadPicture({1, index}, runPictures, *backgroundImage);
    EXPECT_EQ(std::memcmp(backgroundImage->pixel, pictures[index].data(), kFrameBytes), 0) << int(index);
  }
}

TEST_F(PicturesTest, NothingIsCopiedForAnIndexOutsideTheThreeOrInCycleMode) {
  for (SaverSettings settings : {SaverSettings{1, 3}, SaverSettings{1, 7}, SaverSettings{1, 255}, SaverSettings{1, 128},
                                 SaverSettings{2, 0}, SaverSettings{2, 1}}) {
    loadPicture(settings, runPictures, *backgroundImage);
    for (int i = 0; i < kCellCount; ++i) ASSERT_EQ(backgroundImage->pixel[i], 0u);
  }
}

TEST_F(PicturesTest, CycleFadesZeroToTwoToOneToZeroEvery256Frames) {
  // Frame n shows t = n mod 256 of the pair (n div 256) mod 3.
  const int pairs[3][2] = {{0, 2}, {2, 1}, {1, 0}};
  for (int frame = 1; frame <= 2 * 768 + 5; ++frame) {
    advanceCycle();
    const int* pair = pairs[(frame / 256) % 3];
    int t = frame % 256;
    Pixel expected = 0;
    blendPixels(&expected, &pictures[pair[0]][0], &pictures[pair[1]][0], static_cast<int16_t>(t), 0, 1);
    ASSERT_EQ(backgroundImage->pixel[0], expected) << "frame " << frame;
    ASSERT_EQ(backgroundImage->pixel[kCellCount - 1], expected) << "frame " << frame;
    if (t == 0) {
      ASSERT_EQ(backgroundImage->pixel[77], pictures[pair[0]][77] & 0x00FFFFFFu) << "frame " << frame;
    }
  }
}

TEST_F(PicturesTest, FirstCycleFrameIsTheFirstStepFromPictureZeroTowardsTwo) {
  advanceCycle();
  // Picture 0 holds 10, 20, 30 and picture 2 holds 210, 220, 230: t = 1 moves
  // each channel by floor(200 / 256) = 0.
  EXPECT_EQ(backgroundImage->pixel[1000], pixelOf(10, 20, 30));
  EXPECT_EQ(cycleState.cycleCounter, 1);
}
