// Where the full-screen saver's windows stand on arrangements of displays:
// which displays get a window, what each window shows the frame in, how a
// pointer position in each maps back to the frame, and which windows go and
// come when displays are removed, added or rearranged while it runs.
#include "screen/window_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "sim/grid.h"

namespace {

// Opens what the plan asks for, as the SDL side does: a window that stays
// keeps its area, a closed one frees its slot, a new one takes its display's.
void applyPlan(WindowSlot* slots, const WindowPlan& plan, const std::vector<ScreenRect>& displays) {
  for (int slot = 0; slot < kMaxSaverWindows; ++slot) {
    if (slots[slot].used && !plan.keep[slot]) slots[slot].used = false;
    if (plan.openOn[slot] >= 0) {
      ASSERT_FALSE(slots[slot].used) << "slot " << slot << " opened twice";
      slots[slot] = WindowSlot{true, displays[static_cast<size_t>(plan.openOn[slot])]};
    }
  }
}

// The displays covered by the slots, as "slot:x,y,w,h" in slot order.
std::string describe(const WindowSlot* slots) {
  std::string text;
  for (int slot = 0; slot < kMaxSaverWindows; ++slot) {
    if (!slots[slot].used) continue;
    const ScreenRect& a = slots[slot].area;
    text += (text.empty() ? "" : " ") + std::to_string(slot) + ":" + std::to_string(a.x) + "," + std::to_string(a.y) +
            "," + std::to_string(a.width) + "," + std::to_string(a.height);
  }
  return text;
}

struct Arrangement {
  const char* name;
  std::vector<ScreenRect> displays;
  std::string windows;  // the windows opened at the start, as describe() gives them
};

void PrintTo(const Arrangement& a, std::ostream* out) { *out << a.name; }

class DisplayArrangementTest : public testing::TestWithParam<Arrangement> {};

TEST_P(DisplayArrangementTest, EachDisplayGetsOneWindowUnlessItWouldLandOnAnother) {
  const Arrangement& arrangement = GetParam();
  WindowSlot slots[kMaxSaverWindows] = {};
  WindowPlan plan = planWindows(slots, arrangement.displays.data(), static_cast<int>(arrangement.displays.size()));
  applyPlan(slots, plan, arrangement.displays);
  EXPECT_EQ(describe(slots), arrangement.windows);
  // Asked again with nothing changed, every window stays and none opens.
  plan = planWindows(slots, arrangement.displays.data(), static_cast<int>(arrangement.displays.size()));
  for (int slot = 0; slot < kMaxSaverWindows; ++slot) {
    EXPECT_EQ(plan.keep[slot], slots[slot].used) << slot;
    EXPECT_EQ(plan.openOn[slot], -1) << slot;
  }
}

TEST_P(DisplayArrangementTest, EveryWindowShowsTheWholeFrameAndMapsItsPointerBack) {
  WindowSlot slots[kMaxSaverWindows] = {};
  const std::vector<ScreenRect>& displays = GetParam().displays;
  applyPlan(slots, planWindows(slots, displays.data(), static_cast<int>(displays.size())), displays);
  for (const WindowSlot& slot : slots) {
    if (!slot.used) continue;
    // Window coordinates: the same whatever the display's place on the desktop.
    const ScreenRect& area = slot.area;
    ScreenRect picture = fitFrame(area.width, area.height);
    ASSERT_GT(picture.width, 0);
    EXPECT_LE(picture.x + picture.width, area.width);
    EXPECT_LE(picture.y + picture.height, area.height);
    // 4:3 within one pixel, with the rest as bars on one axis only.
    EXPECT_TRUE(picture.width == area.width || picture.height == area.height);
    EXPECT_LE(std::abs(picture.width * 3 - picture.height * 4), 4);
    FramePoint start = frameCentreOn(picture);
    FramePoint centre = windowToFrame(picture, start.x, start.y);
    EXPECT_EQ(centre.x, kWidth / 2);
    EXPECT_EQ(centre.y, kHeight / 2);
    FramePoint topLeft = windowToFrame(picture, picture.x, picture.y);
    EXPECT_EQ(topLeft.x, 0);
    EXPECT_EQ(topLeft.y, 0);
    FramePoint bottomRight = windowToFrame(picture, picture.x + picture.width - 1, picture.y + picture.height - 1);
    EXPECT_EQ(bottomRight.x, kWidth - 1);
    EXPECT_EQ(bottomRight.y, kHeight - 1);
    // The window's own corner lies outside the frame wherever there is a bar.
    FramePoint corner = windowToFrame(picture, 0, 0);
    EXPECT_EQ(corner.x<0, picture.x> 0);
    EXPECT_EQ(corner.y<0, picture.y> 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Displays, DisplayArrangementTest,
    testing::Values(
        Arrangement{"one", {{0, 0, 1920, 1080}}, "0:0,0,1920,1080"},
        Arrangement{"side_by_side", {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}, "0:0,0,1920,1080 1:1920,0,1920,1080"},
        Arrangement{"stacked", {{0, 0, 1920, 1080}, {0, 1080, 1920, 1080}}, "0:0,0,1920,1080 1:0,1080,1920,1080"},
        Arrangement{"different_sizes",
                    {{0, 0, 2560, 1440}, {2560, 200, 1280, 1024}, {3840, 0, 1024, 768}},
                    "0:0,0,2560,1440 1:2560,200,1280,1024 2:3840,0,1024,768"},
        Arrangement{
            "portrait", {{0, 0, 1920, 1080}, {1920, -420, 1080, 1920}}, "0:0,0,1920,1080 1:1920,-420,1080,1920"},
        Arrangement{"negative_origins",
                    {{0, 0, 1920, 1080}, {-1280, 0, 1280, 1024}, {0, -1200, 1600, 1200}},
                    "0:0,0,1920,1080 1:-1280,0,1280,1024 2:0,-1200,1600,1200"},
        // Mirrored: one window shows on both.
        Arrangement{"mirrored", {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}, "0:0,0,1920,1080"},
        Arrangement{"mirrored_smaller", {{0, 0, 1920, 1080}, {0, 0, 1280, 1024}}, "0:0,0,1920,1080"},
        // X screens of their own, each at 0,0: a second screen whose centre
        // lies beyond the first can be reached, a smaller one cannot.
        Arrangement{"second_x_screen_larger", {{0, 0, 640, 480}, {0, 0, 1280, 720}}, "0:0,0,640,480 1:0,0,1280,720"},
        Arrangement{"second_x_screen_smaller", {{0, 0, 1024, 768}, {0, 0, 800, 600}}, "0:0,0,1024,768"},
        Arrangement{"empty_display_skipped", {{0, 0, 0, 0}, {0, 0, 1920, 1080}}, "0:0,0,1920,1080"},
        Arrangement{"more_than_fit",
                    {{0, 0, 800, 600},
                     {800, 0, 800, 600},
                     {1600, 0, 800, 600},
                     {2400, 0, 800, 600},
                     {3200, 0, 800, 600},
                     {4000, 0, 800, 600},
                     {4800, 0, 800, 600},
                     {5600, 0, 800, 600},
                     {6400, 0, 800, 600}},
                    "0:0,0,800,600 1:800,0,800,600 2:1600,0,800,600 3:2400,0,800,600 4:3200,0,800,600 "
                    "5:4000,0,800,600 6:4800,0,800,600 7:5600,0,800,600"}));

// The displays SDL reports at the start and after each change while the
// saver runs.
struct Change {
  const char* name;
  std::vector<std::vector<ScreenRect>> steps;
  std::string windows;  // after the last change, as describe() gives them
};

void PrintTo(const Change& c, std::ostream* out) { *out << c.name; }

class DisplayChangeTest : public testing::TestWithParam<Change> {};

TEST_P(DisplayChangeTest, WindowsFollowTheDisplays) {
  WindowSlot slots[kMaxSaverWindows] = {};
  for (const std::vector<ScreenRect>& displays : GetParam().steps) {
    WindowSlot before[kMaxSaverWindows];
    std::copy(slots, slots + kMaxSaverWindows, before);
    WindowPlan plan = planWindows(slots, displays.data(), static_cast<int>(displays.size()));
    applyPlan(slots, plan, displays);
    // A window whose display is still there stays: never closed and opened again.
    for (int slot = 0; slot < kMaxSaverWindows; ++slot) {
      if (before[slot].used && slots[slot].used && before[slot].area == slots[slot].area) {
        EXPECT_TRUE(plan.keep[slot]) << "slot " << slot << " closed and opened again";
      }
    }
  }
  EXPECT_EQ(describe(slots), GetParam().windows);
}

const ScreenRect kLeft{0, 0, 1920, 1080}, kRight{1920, 0, 1280, 1024}, kThird{3200, 0, 1024, 768};

using Displays = std::vector<ScreenRect>;

INSTANTIATE_TEST_SUITE_P(
    Displays, DisplayChangeTest,
    testing::Values(
        Change{"second_removed", {Displays{kLeft, kRight}, Displays{kLeft}}, "0:0,0,1920,1080"},
        // The run goes on on the second; the first slot stays free until a display comes.
        Change{"first_removed", {Displays{kLeft, kRight}, Displays{kRight}}, "1:1920,0,1280,1024"},
        Change{"first_removed_and_back",
               {Displays{kLeft, kRight}, Displays{kRight}, Displays{kRight, kLeft}},
               "0:0,0,1920,1080 1:1920,0,1280,1024"},
        Change{"middle_removed_indices_shift",
               {Displays{kLeft, kRight, kThird}, Displays{kLeft, kThird}},
               "0:0,0,1920,1080 2:3200,0,1024,768"},
        Change{"all_removed", {Displays{kLeft, kRight}, Displays{}}, ""},
        Change{"added", {Displays{kLeft}, Displays{kLeft, kRight}}, "0:0,0,1920,1080 1:1920,0,1280,1024"},
        Change{"added_into_the_gap",
               {Displays{kLeft, kRight, kThird}, Displays{kLeft, kThird}, Displays{kLeft, kThird, kRight}},
               "0:0,0,1920,1080 1:1920,0,1280,1024 2:3200,0,1024,768"},
        Change{"reordered", {Displays{kLeft, kRight}, Displays{kRight, kLeft}}, "0:0,0,1920,1080 1:1920,0,1280,1024"},
        // A display that changed its resolution or place gets a new window.
        Change{"resized",
               {Displays{kLeft, kRight}, Displays{kLeft, {1920, 0, 1920, 1080}}},
               "0:0,0,1920,1080 1:1920,0,1920,1080"},
        Change{"moved",
               {Displays{kLeft, kRight}, Displays{{1280, 0, 1920, 1080}, {0, 0, 1280, 1024}}},
               "0:1280,0,1920,1080 1:0,0,1280,1024"},
        // Made a mirror of the first: its window would sit on the first's.
        Change{"became_a_mirror", {Displays{kLeft, kRight}, Displays{kLeft, {0, 0, 1280, 1024}}}, "0:0,0,1920,1080"},
        Change{
            "same_again", {Displays{kLeft, kRight}, Displays{kLeft, kRight}}, "0:0,0,1920,1080 1:1920,0,1280,1024"}));

}  // namespace
