#include "render/shade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

Pixel pixelOf(int r, int g, int b) { return static_cast<Pixel>((r << 16) | (g << 8) | b); }
int red(Pixel p) { return static_cast<int>((p >> 16) & 0xFF); }
int green(Pixel p) { return static_cast<int>((p >> 8) & 0xFF); }
int blue(Pixel p) { return static_cast<int>(p & 0xFF); }

// A flat field, a background, a frame filled with a marker, and a light.
struct Scene {
  std::vector<int32_t> heights = std::vector<int32_t>(kCellCount, 0);
  std::vector<Pixel> background = std::vector<Pixel>(kCellCount, pixelOf(100, 150, 200));
  std::vector<Pixel> frame = std::vector<Pixel>(kCellCount, 0xDEADBEEF);
  LightPosition light = {256, 192};

  void shade() { shadeRows(frame.data(), heights.data(), background.data(), light, 1, kHeight - 1); }
  Pixel at(int x, int y) const { return frame[y * kWidth + x]; }
  int32_t& h(int x, int y) { return heights[y * kWidth + x]; }
};

// Every background pixel names its own position, so a sample can be traced back.
void labelBackground(Scene& scene) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      scene.background[y * kWidth + x] = pixelOf(y & 0xFF, (y >> 8) << 4 | (x >> 8), x & 0xFF);
}
int sampledColumn(Pixel p) { return (green(p) & 0xF) << 8 | blue(p); }
int sampledRow(Pixel p) { return (green(p) >> 4) << 8 | red(p); }

}  // namespace

TEST(ClampToRange, BoundsAreInclusiveAndLowIsTestedFirst) {
  EXPECT_EQ(clampToRange(-129, -128, 128), -128);
  EXPECT_EQ(clampToRange(-128, -128, 128), -128);
  EXPECT_EQ(clampToRange(128, -128, 128), 128);
  EXPECT_EQ(clampToRange(129, -128, 128), 128);
  EXPECT_EQ(clampToRange(7, 1, 510), 7);
  EXPECT_EQ(clampToRange(5, 10, 0), 10);  // low wins when the bounds cross
}

TEST(Shade, FlatSurfaceIsLitAsADiscAroundTheLight) {
  Scene scene;
  labelBackground(scene);
  scene.shade();
  // Near the light the picture shows unchanged, fourth byte cleared.
  scene.background[192 * kWidth + 256] |= 0xFF000000u;
  scene.shade();
  EXPECT_EQ(scene.at(256, 192), scene.background[192 * kWidth + 256] & 0x00FFFFFFu);
  EXPECT_EQ(scene.at(278, 192), scene.background[192 * kWidth + 278]);
  Pixel p = scene.background[192 * kWidth + 279];
  EXPECT_EQ(scene.at(279, 192), pixelOf(std::max(red(p) - 1, 0), std::max(green(p) - 1, 0), std::max(blue(p) - 1, 0)));
}

TEST(Shade, FalloffReaches128AtDistance256AndFloorsAtZero) {
  Scene scene;
  scene.light = {256, 100};
  scene.shade();
  EXPECT_EQ(scene.at(256, 356), pixelOf(0, 150 - 128, 200 - 128));
  // Far from the light everything is black whatever the slopes.
  scene.light = {-400, -400};
  for (int i = 0; i < kCellCount; ++i) scene.heights[i] = static_cast<int32_t>((int64_t{i} * 7919) % 5000 - 2500);
  scene.shade();
  for (int y = 1; y < kHeight - 1; ++y)
    for (int x = 1; x < kWidth - 1; ++x) ASSERT_EQ(scene.at(x, y), 0u);
}

TEST(Shade, SlopeOffsetsTheSampleByAThirtySecondRoundedDown) {
  struct Case {
    int32_t slope;
    int offset;
  } cases[] = {{-1, -1}, {-32, -1}, {0, 0}, {31, 0}, {32, 1}, {63, 1}, {-33, -2}, {-64, -2}, {-65, -3}};
  for (const Case& c : cases) {
    // Horizontal: the cell minus its right neighbour.
    Scene scene;
    labelBackground(scene);
    scene.light = {100, 100};
    scene.h(101, 100) = -c.slope;
    scene.h(100, 101) = 0;
    scene.shade();
    EXPECT_EQ(sampledColumn(scene.at(100, 100)), 100 + c.offset) << "sx " << c.slope;
    EXPECT_EQ(sampledRow(scene.at(100, 100)), 100);
    // Vertical: the cell minus the cell below.
    Scene vertical;
    labelBackground(vertical);
    vertical.light = {100, 100};
    vertical.h(100, 101) = -c.slope;
    vertical.shade();
    EXPECT_EQ(sampledRow(vertical.at(100, 100)), 100 + c.offset) << "sy " << c.slope;
    EXPECT_EQ(sampledColumn(vertical.at(100, 100)), 100);
  }
}

TEST(Shade, SamplesAreClampedInsideThePicturesOuterRing) {
  struct Case {
    int x, y, hereMinusRight, hereMinusBelow, column, row;
  } cases[] = {
      {510, 200, 1000, 0, 510, 200},
      {1, 200, -1000, 0, 1, 200},
      {200, 382, 0, 1000, 200, 382},
      {200, 1, 0, -1000, 200, 1},
  };
  for (const Case& c : cases) {
    Scene scene;
    labelBackground(scene);
    scene.light = {c.x, c.y};
    scene.h(c.x + 1, c.y) = -c.hereMinusRight;
    scene.h(c.x, c.y + 1) = -c.hereMinusBelow;
    scene.shade();
    Pixel p = scene.at(c.x, c.y);
    EXPECT_EQ(sampledColumn(p), c.column) << c.x << "," << c.y;
    EXPECT_EQ(sampledRow(p), c.row) << c.x << "," << c.y;
  }
}

TEST(Shade, LightTermIsClampedToPlusMinus128) {
  // The light one column to the left, so ox = 1, oy = 0 and ox * sx = sx; a
  // uniform background with red 0 and blue 255 shows L in those channels.
  struct Case {
    int32_t sum;
    int expected;
  } cases[] = {{65536, 128}, {66047, 128}, {66048, 128}, {-65536, -128}, {-65537, -128},
               {-1, -1},     {511, 0},     {512, 1},     {-512, -1},     {-513, -2}};
  for (const Case& c : cases) {
    Scene scene;
    std::fill(scene.background.begin(), scene.background.end(), pixelOf(0, 128, 255));
    scene.light = {199, 150};
    scene.h(201, 150) = -c.sum;
    scene.shade();
    Pixel p = scene.at(200, 150);
    EXPECT_EQ(red(p), std::max(c.expected, 0)) << "sum " << c.sum;
    EXPECT_EQ(blue(p), std::min(255 + c.expected, 255)) << "sum " << c.sum;
  }
}

TEST(Shade, WritesOnlyTheInteriorAndKeepsTheRing) {
  Scene scene;
  for (int i = 0; i < kCellCount; ++i) scene.heights[i] = static_cast<int32_t>((int64_t{i} * 104729) % 20001 - 10000);
  scene.shade();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      bool ring = x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1;
      if (ring) {
        ASSERT_EQ(scene.at(x, y), 0xDEADBEEFu) << x << "," << y;
      } else {
        ASSERT_EQ(scene.at(x, y) >> 24, 0u) << x << "," << y;
      }
    }
  }
}
