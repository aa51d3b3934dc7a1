// The three built-in pictures as the program carries them: the layout every
// picture shares, and what is stated about each one's content (not its exact
// pixels, which tools/make-pictures draws).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "render/built_in_pictures.h"
#include "sim/grid.h"

namespace {

const Pixel* const kPictures[] = {kelvoPicture0, kelvoPicture1, kelvoPicture2};

// Bytes in memory order: blue, green, red, fourth.
const uint8_t* bytesOf(const Pixel* picture, int x, int y) {
  return reinterpret_cast<const uint8_t*>(picture + y * kWidth + x);
}
int blueOf(const Pixel* picture, int x, int y) { return bytesOf(picture, x, y)[0]; }
int greenOf(const Pixel* picture, int x, int y) { return bytesOf(picture, x, y)[1]; }
int redOf(const Pixel* picture, int x, int y) { return bytesOf(picture, x, y)[2]; }

struct RowMean {
  double red = 0, green = 0, blue = 0;
  double brightness() const { return (red + green + blue) / 3; }
};
RowMean rowMean(const Pixel* picture, int y) {
  RowMean mean;
  for (int x = 0; x < kWidth; ++x) {
    mean.red += redOf(picture, x, y);
    mean.green += greenOf(picture, x, y);
    mean.blue += blueOf(picture, x, y);
  }
  mean.red /= kWidth;
  mean.green /= kWidth;
  mean.blue /= kWidth;
  return mean;
}

::testing::AssertionResult near(const Pixel* picture, int x, int y, int red, int green, int blue, int tolerance) {
  int r = redOf(picture, x, y), g = greenOf(picture, x, y), b = blueOf(picture, x, y);
  if (std::abs(r - red) <= tolerance && std::abs(g - green) <= tolerance && std::abs(b - blue) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << r << ", " << g << ", " << b
                                       << "), not within " << tolerance << " of (" << red << ", " << green << ", "
                                       << blue << ")";
}

}  // namespace

TEST(BuiltInPictures, RowZeroIsCdInAllFourBytesAndTheFourthByteIsZeroElsewhere) {
  for (int index = 0; index < 3; ++index) {
    SCOPED_TRACE(index);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint8_t* bytes = bytesOf(kPictures[index], x, y);
        if (y == 0)
          wrong += bytes[0] != 0xCD || bytes[1] != 0xCD || bytes[2] != 0xCD || bytes[3] != 0xCD;
        else
          wrong += bytes[3] != 0;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(BuiltInPictures, AreDistinctAndSeparatelyAligned) {
  EXPECT_NE(kelvoPicture0, kelvoPicture1);
  EXPECT_NE(kelvoPicture1, kelvoPicture2);
  for (const Pixel* picture : kPictures) EXPECT_EQ(reinterpret_cast<uintptr_t>(picture) % 4, 0u);
  EXPECT_FALSE(std::equal(kelvoPicture0 + kWidth, kelvoPicture0 + kCellCount, kelvoPicture1 + kWidth));
  EXPECT_FALSE(std::equal(kelvoPicture1 + kWidth, kelvoPicture1 + kCellCount, kelvoPicture2 + kWidth));
}

// Picture 0, "Kelvo": red equals green, 68 to 216 with a mean about 125; blue
// about 126 plus half the red, 160 to 236 with a mean about 189.
TEST(KelvoPicture, ChannelRelationsAndRanges) {
  const Pixel* picture = kelvoPicture0;
  int minRed = 255, maxRed = 0, minBlue = 255, maxBlue = 0, redNotGreen = 0, blueOff = 0;
  double redSum = 0, blueSum = 0;
  for (int y = 1; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      int red = redOf(picture, x, y), green = greenOf(picture, x, y), blue = blueOf(picture, x, y);
      redNotGreen += red != green;
      blueOff += std::abs(2 * blue - (252 + red)) > 6;  // |blue - (126 + red / 2)| > 3
      minRed = std::min(minRed, red);
      maxRed = std::max(maxRed, red);
      minBlue = std::min(minBlue, blue);
      maxBlue = std::max(maxBlue, blue);
      redSum += red;
      blueSum += blue;
    }
  const double count = static_cast<double>(kWidth) * (kHeight - 1);
  EXPECT_EQ(redNotGreen, 0);
  EXPECT_EQ(blueOff, 0);
  // The whole stated range is used, and no more.
  EXPECT_GE(minRed, 68);
  EXPECT_LE(minRed, 70);
  EXPECT_LE(maxRed, 216);
  EXPECT_GE(maxRed, 214);
  EXPECT_GE(minBlue, 160);
  EXPECT_LE(minBlue, 163);
  EXPECT_LE(maxBlue, 236);
  EXPECT_GE(maxBlue, 233);
  EXPECT_NEAR(redSum / count, 125.0, 3.0);
  EXPECT_NEAR(blueSum / count, 189.0, 3.0);
}

// Blotches a few pixels across: neighbours are alike, pixels a square apart
// are nearly unrelated.
TEST(KelvoPicture, BlotchesAreAFewPixelsAcross) {
  const Pixel* picture = kelvoPicture0;
  double mean = 0, variance = 0;
  for (int y = 1; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) mean += redOf(picture, x, y);
  mean /= static_cast<double>(kWidth) * (kHeight - 1);
  for (int y = 1; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) variance += (redOf(picture, x, y) - mean) * (redOf(picture, x, y) - mean);
  variance /= static_cast<double>(kWidth) * (kHeight - 1);
  auto correlation = [&](int lag) {
    double sum = 0;
    int count = 0;
    for (int y = 1; y + lag < kHeight; ++y)
      for (int x = 0; x + lag < kWidth; ++x) {
        double here = redOf(picture, x, y) - mean;
        sum += here * (redOf(picture, x + lag, y) - mean) + here * (redOf(picture, x, y + lag) - mean);
        count += 2;
      }
    return sum / count / variance;
  };
  EXPECT_GT(variance, 15.0 * 15.0);  // a speckle, not a flat colour
  EXPECT_GT(correlation(1), 0.6);
  EXPECT_LT(correlation(32), 0.3);
}

// Picture 1, "Checkers": 32-pixel squares from the top-left corner, black
// there; pure greys; a pixel next to an edge is 63 on the black side and 191
// on the white side, and a mixture where two edges cross.
TEST(CheckersPicture, EveryPixelIsAPureGrey) {
  int coloured = 0;
  for (int y = 1; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      coloured += redOf(kelvoPicture1, x, y) != greenOf(kelvoPicture1, x, y) ||
                  greenOf(kelvoPicture1, x, y) != blueOf(kelvoPicture1, x, y);
  EXPECT_EQ(coloured, 0);
}

TEST(CheckersPicture, SquaresAlternateFromBlackAtTheTopLeft) {
  for (int row = 0; row < 12; ++row)
    for (int column = 0; column < 16; ++column) {
      int expected = (row + column) % 2 == 0 ? 0 : 255;
      // The centre and the whole inside of each square, away from its edges.
      for (int y = row * 32 + 2; y < row * 32 + 30; ++y)
        for (int x = column * 32 + 2; x < column * 32 + 30; ++x)
          ASSERT_TRUE(near(kelvoPicture1, x, y, expected, expected, expected, 0)) << "square " << column << ", " << row;
    }
  EXPECT_TRUE(near(kelvoPicture1, 16, 16, 0, 0, 0, 0));
  EXPECT_TRUE(near(kelvoPicture1, 48, 16, 255, 255, 255, 0));
  EXPECT_TRUE(near(kelvoPicture1, 16, 48, 255, 255, 255, 0));
  EXPECT_TRUE(near(kelvoPicture1, 496, 368, 0, 0, 0, 0));
}

TEST(CheckersPicture, StraightEdgesAre63OnTheBlackSideAnd191OnTheWhiteSide) {
  auto sideValue = [](int column, int row) { return (column + row) % 2 == 0 ? 63 : 191; };
  for (int row = 0; row < 12; ++row)
    for (int edge = 1; edge < 16; ++edge)  // between columns edge - 1 and edge
      for (int y = std::max(1, row * 32 + 1); y < row * 32 + 31; ++y) {
        int left = sideValue(edge - 1, row), right = sideValue(edge, row);
        ASSERT_TRUE(near(kelvoPicture1, edge * 32 - 1, y, left, left, left, 0));
        ASSERT_TRUE(near(kelvoPicture1, edge * 32, y, right, right, right, 0));
      }
  for (int column = 0; column < 16; ++column)
    for (int edge = 1; edge < 12; ++edge)  // between rows edge - 1 and edge
      for (int x = column * 32 + 1; x < column * 32 + 31; ++x) {
        int above = sideValue(column, edge - 1), below = sideValue(column, edge);
        ASSERT_TRUE(near(kelvoPicture1, x, edge * 32 - 1, above, above, above, 0));
        ASSERT_TRUE(near(kelvoPicture1, x, edge * 32, below, below, below, 0));
      }
}

TEST(CheckersPicture, OuterBorderIsNotSoftened) {
  for (int y = 1; y < kHeight; ++y) {
    int left = (y / 32) % 2 == 0 ? 0 : 255, right = 255 - left;
    if (y % 32 == 0 || y % 32 == 31) continue;
    EXPECT_EQ(redOf(kelvoPicture1, 0, y), left) << y;
    EXPECT_EQ(redOf(kelvoPicture1, kWidth - 1, y), right) << y;
  }
  for (int x = 1; x < kWidth - 1; ++x) {
    if (x % 32 == 0 || x % 32 == 31) continue;
    EXPECT_EQ(redOf(kelvoPicture1, x, kHeight - 1), (x / 32) % 2 == 0 ? 255 : 0) << x;
  }
}

TEST(CheckersPicture, CornersWhereEdgesCrossAreMixtures) {
  for (int row = 1; row < 12; ++row)
    for (int column = 1; column < 16; ++column)
      for (int dy = -1; dy <= 0; ++dy)
        for (int dx = -1; dx <= 0; ++dx) {
          int x = column * 32 + dx, y = row * 32 + dy;
          bool white = ((x / 32 + y / 32) & 1) != 0;
          int grey = redOf(kelvoPicture1, x, y);
          // Further from the square's own colour than a single edge makes it,
          // but still on its side of mid-grey.
          if (white) {
            EXPECT_GT(grey, 128) << x << ", " << y;
            EXPECT_LT(grey, 191) << x << ", " << y;
          } else {
            EXPECT_GT(grey, 63) << x << ", " << y;
            EXPECT_LT(grey, 128) << x << ", " << y;
          }
        }
}

// Picture 2, "Norva Logo": its bands and its streak of light.
TEST(NorvaLogoPicture, TopBandIsDarkNavyWithADarkerLineBelow) {
  int darkestBand = 255 * 3;
  for (int y = 1; y <= 54; ++y)
    for (int x = 0; x < kWidth; ++x) {
      ASSERT_TRUE(near(kelvoPicture2, x, y, 10, 19, 52, 10));
      darkestBand = std::min(darkestBand,
                             redOf(kelvoPicture2, x, y) + greenOf(kelvoPicture2, x, y) + blueOf(kelvoPicture2, x, y));
    }
  for (int x = 0; x < kWidth; ++x) {
    int line = redOf(kelvoPicture2, x, 55) + greenOf(kelvoPicture2, x, 55) + blueOf(kelvoPicture2, x, 55);
    EXPECT_LT(line, darkestBand) << x;
    EXPECT_LE(blueOf(kelvoPicture2, x, 55), 52) << x;
  }
}

TEST(NorvaLogoPicture, BottomBandDarkensDownwardsFromNavyGreyToDeepNavy) {
  RowMean first = rowMean(kelvoPicture2, 327), last = rowMean(kelvoPicture2, 383);
  EXPECT_NEAR(first.red, 70, 6);
  EXPECT_NEAR(first.green, 68, 6);
  EXPECT_NEAR(first.blue, 102, 6);
  EXPECT_NEAR(last.red, 23, 6);
  EXPECT_NEAR(last.green, 27, 6);
  EXPECT_NEAR(last.blue, 63, 6);
  for (int y = 328; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Never lighter than the pixel above, and everywhere a bluish grey.
      ASSERT_LE(redOf(kelvoPicture2, x, y), redOf(kelvoPicture2, x, y - 1)) << x << ", " << y;
      ASSERT_LE(greenOf(kelvoPicture2, x, y), greenOf(kelvoPicture2, x, y - 1)) << x << ", " << y;
      ASSERT_LE(blueOf(kelvoPicture2, x, y), blueOf(kelvoPicture2, x, y - 1)) << x << ", " << y;
      ASSERT_GT(blueOf(kelvoPicture2, x, y), redOf(kelvoPicture2, x, y)) << x << ", " << y;
    }
}

TEST(NorvaLogoPicture, BrightBluishWhiteStreakAcrossTheWholeWidth) {
  for (int y = 281; y <= 291; ++y)
    for (int x = 0; x < kWidth; ++x) {
      int red = redOf(kelvoPicture2, x, y), green = greenOf(kelvoPicture2, x, y), blue = blueOf(kelvoPicture2, x, y);
      ASSERT_GE(blue, red) << x << ", " << y;
      ASSERT_GE(blue, green) << x << ", " << y;
      ASSERT_GE(blue, 190) << x << ", " << y;
      ASSERT_GE(std::min(red, green), 150) << x << ", " << y;
    }
  // It stands out from the ground just above and below it.
  double above = rowMean(kelvoPicture2, 277).brightness(), below = rowMean(kelvoPicture2, 295).brightness();
  for (int y = 281; y <= 291; ++y) {
    EXPECT_GT(rowMean(kelvoPicture2, y).brightness(), above + 50) << y;
    EXPECT_GT(rowMean(kelvoPicture2, y).brightness(), below + 50) << y;
  }
  RowMean middle = rowMean(kelvoPicture2, 286);
  EXPECT_GT(middle.brightness(), 220);
}

TEST(NorvaLogoPicture, GroundIsWarmBrownMauve) {
  // Below the streak and above the emblem, the ground leans red, then blue,
  // with green lowest.
  for (int y : {60, 70, 300, 310, 320}) {
    RowMean mean = rowMean(kelvoPicture2, y);
    EXPECT_GT(mean.red, mean.blue) << y;
    EXPECT_GT(mean.blue, mean.green) << y;
    EXPECT_GT(mean.brightness(), 50) << y;
  }
}

TEST(NorvaLogoPicture, EmblemHasMetallicHighlightsAndDeepShades) {
  // The middle of the ground holds both near-white highlights and dark enamel.
  int highlights = 0, shades = 0;
  for (int y = 80; y < 260; ++y)
    for (int x = 80; x < 432; ++x) {
      int low = std::min({redOf(kelvoPicture2, x, y), greenOf(kelvoPicture2, x, y), blueOf(kelvoPicture2, x, y)});
      int high = std::max({redOf(kelvoPicture2, x, y), greenOf(kelvoPicture2, x, y), blueOf(kelvoPicture2, x, y)});
      highlights += low >= 225;
      shades += high <= 60;
    }
  EXPECT_GT(highlights, 500);
  EXPECT_GT(shades, 5000);
}
