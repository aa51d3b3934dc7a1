#include "sim/drop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>
#include <vector>

namespace {

class DropTest : public testing::Test {
 protected:
  int32_t at(int x, int y) const { return field->cell[y * kWidth + x]; }
  int64_t total() const { return std::accumulate(field->cell, field->cell + kCellCount, int64_t{0}); }
  void stampDrop(int32_t x, int32_t y, int32_t radius, int32_t depth) { ::stampDrop(*field, x, y, radius, depth); }
  void clear() { std::fill_n(field->cell, kCellCount, 0); }
  // Bounding box of the changed cells: {minX, minY, maxX, maxY}.
  std::array<int, 4> changedBox() const {
    std::array<int, 4> box = {kWidth, kHeight, -1, -1};
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (at(x, y) != 0) box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    return box;
  }

  std::unique_ptr<HeightField> field = std::make_unique<HeightField>();
};

}  // namespace

TEST_F(DropTest, ProfileAlongTheCentreRow) {
  const int32_t deep[] = {0,    2833, 3900, 4642, 5200, 5629, 5957, 6201, 6369, 6467,
                          6500, 6467, 6369, 6201, 5957, 5629, 5200, 4642, 3900, 2833};
  const int32_t shallow[] = {0,    436, 600, 714, 800, 866, 917, 954, 980, 995,
                             1000, 995, 980, 954, 917, 866, 800, 714, 600, 436};
  struct Case {
    int32_t depth;
    const int32_t* heights;
    int64_t sum;
  } cases[] = {{6500, deep, 1352428}, {1000, shallow, 208084}};
  for (const Case& c : cases) {
    clear();
    stampDrop(256, 192, 10, c.depth);
    for (int dx = -10; dx < 10; ++dx) EXPECT_EQ(at(256 + dx, 192), -c.heights[dx + 10]) << "dx " << dx;
    EXPECT_EQ(total(), -c.sum);
    EXPECT_EQ(at(266, 192), 0);  // offset +radius is never visited
    EXPECT_EQ(at(256, 202), 0);
  }
}

TEST_F(DropTest, SingleCellsOfARaindropAndAMoverDrop) {
  stampDrop(256, 192, 10, 6500);
  EXPECT_EQ(at(256, 192), -6500);
  EXPECT_EQ(at(257, 192), -6467);
  EXPECT_EQ(at(265, 196), -1126);  // rounded, not truncated
  EXPECT_EQ(at(259, 196), -5629);
  EXPECT_EQ(at(262, 200), 0);  // on the rim
  clear();
  stampDrop(256, 192, 10, 1000);
  EXPECT_EQ(at(256, 192), -1000);
  EXPECT_EQ(at(265, 196), -173);
}

TEST_F(DropTest, NonZeroCellsOfAFullDrop) {
  stampDrop(100, 100, 10, 6500);
  EXPECT_EQ(std::count_if(field->cell, field->cell + kCellCount, [](int32_t h) { return h != 0; }), 305);
}

TEST_F(DropTest, ASecondDropSubtractsTheSameAgain) {
  stampDrop(300, 100, 10, 6500);
  std::vector<int32_t> once(field->cell, field->cell + kCellCount);
  stampDrop(300, 100, 10, 6500);
  for (int i = 0; i < kCellCount; ++i) ASSERT_EQ(field->cell[i], 2 * once[i]);
}

TEST_F(DropTest, ChangesOnlyInteriorCellsWhereverTheCentreLies) {
  struct Case {
    int x, y;
    std::array<int, 4> box;  // expected bounding box of changed cells
  } cases[] = {
      {511, 383, {502, 374, 510, 382}},
      {1, 1, {1, 1, 10, 10}},
      {0, 0, {1, 1, 9, 9}},
      {515, 200, {506, 192, 510, 208}},
      {-20, 100, {kWidth, kHeight, -1, -1}},  // wholly outside: nothing
  };
  for (const Case& c : cases) {
    clear();
    stampDrop(c.x, c.y, 10, 6500);
    EXPECT_EQ(changedBox(), c.box) << "centre " << c.x << "," << c.y;
  }
}

TEST_F(DropTest, RadiusZeroOrNegativeChangesNothing) {
  for (int32_t radius : {0, -1, -10}) {
    stampDrop(256, 192, radius, 6500);
    EXPECT_EQ(total(), 0) << "radius " << radius;
  }
}
