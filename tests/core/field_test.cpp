#include "sim/field.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

int32_t& at(const std::unique_ptr<HeightField>& field, int x, int y) { return field->cell[y * kWidth + x]; }

class FieldTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(allocateFields(fields)); }
  // One whole wave step of the fields.
  void propagate() { propagateRows(fields.current->cell, fields.previous->cell, 1, kHeight - 1); }

  FieldPair fields;
};

}  // namespace

TEST_F(FieldTest, StartsFlatAndStaysFlat) {
  for (int step = 0; step < 5; ++step) {
    swapFields(fields);
    propagate();
  }
  for (const HeightField* field : {fields.current.get(), fields.previous.get()})
    EXPECT_TRUE(std::all_of(field->cell, field->cell + kCellCount, [](int32_t h) { return h == 0; }));
}

TEST_F(FieldTest, SwapExchangesTheBuffersAndTwoSwapsRestoreThem) {
  HeightField* current = fields.current.get();
  HeightField* previous = fields.previous.get();
  ASSERT_NE(current, previous);
  swapFields(fields);
  EXPECT_EQ(fields.current.get(), previous);
  EXPECT_EQ(fields.previous.get(), current);
  swapFields(fields);
  EXPECT_EQ(fields.current.get(), current);
  EXPECT_EQ(fields.previous.get(), previous);
}

TEST_F(FieldTest, IsolatedHeightSpreadsToItsEightNeighbours) {
  struct Case {
    int32_t height;
    int32_t neighbour;
  } cases[] = {{6500, 1600}, {-6500, -1599}, {3, 0}, {4, 1}, {-1, 0}, {-4, 0}, {-5, -1}, {-260, -63}};
  for (const Case& c : cases) {
    std::fill_n(fields.current->cell, kCellCount, 0);
    std::fill_n(fields.previous->cell, kCellCount, 0);
    at(fields.previous, 100, 50) = c.height;
    propagate();
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        bool neighbour = std::max(std::abs(dx), std::abs(dy)) == 1;
        EXPECT_EQ(at(fields.current, 100 + dx, 50 + dy), neighbour ? c.neighbour : 0)
            << "height " << c.height << " at offset " << dx << "," << dy;
      }
    }
  }
}

TEST_F(FieldTest, DampingTakesOffASixtyFourthRoundedDown) {
  // With previous flat, v is minus the old value of the cell itself.
  struct Case {
    int32_t v;
    int32_t expected;
  } cases[] = {{64, 63}, {63, 63}, {1, 1}, {0, 0}, {-1, 0}, {-64, -63}, {-65, -63}, {6500, 6399}, {-6500, -6398}};
  for (const Case& c : cases) {
    std::fill_n(fields.previous->cell, kCellCount, 0);
    at(fields.current, 200, 200) = -c.v;
    propagate();
    EXPECT_EQ(at(fields.current, 200, 200), c.expected) << "v = " << c.v;
  }
}

TEST_F(FieldTest, BorderStaysZeroAndActsAsAFixedEdge) {
  // A large height right inside each corner and along each edge.
  for (int x = 1; x < kWidth - 1; ++x) at(fields.previous, x, 1) = at(fields.previous, x, kHeight - 2) = 100000;
  for (int y = 1; y < kHeight - 1; ++y) at(fields.previous, 1, y) = at(fields.previous, kWidth - 2, y) = -100000;
  for (int step = 0; step < 50; ++step) {
    propagate();
    swapFields(fields);
  }
  for (const std::unique_ptr<HeightField>* field : {&fields.current, &fields.previous}) {
    for (int x = 0; x < kWidth; ++x) {
      ASSERT_EQ(at(*field, x, 0), 0);
      ASSERT_EQ(at(*field, x, kHeight - 1), 0);
    }
    for (int y = 0; y < kHeight; ++y) {
      ASSERT_EQ(at(*field, 0, y), 0);
      ASSERT_EQ(at(*field, kWidth - 1, y), 0);
    }
  }
}

TEST_F(FieldTest, CellNextToTheBorderReadsZerosThere) {
  // Cell (1, 1) has five border neighbours; only its three interior ones count.
  at(fields.previous, 2, 1) = 40;
  at(fields.previous, 1, 2) = 40;
  at(fields.previous, 2, 2) = 40;
  propagate();
  EXPECT_EQ(at(fields.current, 1, 1), 30);
}
