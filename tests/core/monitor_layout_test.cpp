// Where the frame stands on each monitor of a desk, where the mode is left
// alone: one window over them all, each monitor's frame fitted into it.
#include "screen/monitor_layout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct DeskCase {
  std::string name;
  std::vector<DeskMonitor> monitors;
  // window left, top, width, height
  int32_t window[4];
  // each monitor's frame, in the window's client coordinates
  std::vector<ScreenRect> frames;
  int pointerMonitor;
};

void PrintTo(const DeskCase& desk, std::ostream* out) { *out << desk.name; }

class MonitorLayoutTest : public testing::TestWithParam<DeskCase> {};

TEST_P(MonitorLayoutTest, EachMonitorShowsTheFrameFittedWithBars) {
  const DeskCase& desk = GetParam();
  MonitorLayout layout = layOutMonitors(desk.monitors.data(), static_cast<int>(desk.monitors.size()));
  EXPECT_EQ(layout.windowLeft, desk.window[0]);
  EXPECT_EQ(layout.windowTop, desk.window[1]);
  EXPECT_EQ(layout.windowWidth, desk.window[2]);
  EXPECT_EQ(layout.windowHeight, desk.window[3]);
  ASSERT_EQ(layout.count, static_cast<int>(desk.frames.size()));
  for (int i = 0; i < layout.count; ++i) {
    SCOPED_TRACE("monitor " + std::to_string(i));
    const ScreenRect& frame = layout.frame[i];
    EXPECT_EQ(frame.x, desk.frames[i].x);
    EXPECT_EQ(frame.y, desk.frames[i].y);
    EXPECT_EQ(frame.width, desk.frames[i].width);
    EXPECT_EQ(frame.height, desk.frames[i].height);
    // Inside its monitor, which lies inside the window.
    const ScreenRect& monitor = layout.monitor[i];
    EXPECT_GE(frame.x, monitor.x);
    EXPECT_GE(frame.y, monitor.y);
    EXPECT_LE(frame.x + frame.width, monitor.x + monitor.width);
    EXPECT_LE(frame.y + frame.height, monitor.y + monitor.height);
    EXPECT_GE(monitor.x, 0);
    EXPECT_GE(monitor.y, 0);
    EXPECT_LE(monitor.x + monitor.width, layout.windowWidth);
    EXPECT_LE(monitor.y + monitor.height, layout.windowHeight);
  }
  EXPECT_EQ(layout.pointerMonitor, desk.pointerMonitor);
}

INSTANTIATE_TEST_SUITE_P(
    Desks, MonitorLayoutTest,
    testing::Values(DeskCase{"one monitor", {{{0, 0, 1920, 1080}, true}}, {0, 0, 1920, 1080}, {{240, 0, 1440, 1080}}, 0},
                    DeskCase{"side by side, as Wine reports two outputs of the dummy driver",
                             {{{0, 0, 1024, 768}, true}, {{1024, 0, 1024, 768}, false}},
                             {0, 0, 2048, 768},
                             {{0, 0, 1024, 768}, {1024, 0, 1024, 768}},
                             0},
                    DeskCase{"stacked, the second one above the primary",
                             {{{0, 0, 1280, 1024}, true}, {{0, -1080, 1920, 1080}, false}},
                             {0, -1080, 1920, 2104},
                             {{0, 1080 + 32, 1280, 960}, {240, 0, 1440, 1080}},
                             0},
                    DeskCase{"different sizes, the primary listed second, left of it a smaller one lower down",
                             {{{-1024, 300, 1024, 768}, false}, {{0, 0, 2560, 1440}, true}},
                             {-1024, 0, 3584, 1440},
                             {{0, 300, 1024, 768}, {1024 + 320, 0, 1920, 1440}},
                             1},
                    DeskCase{"portrait beside landscape",
                             {{{0, 0, 1920, 1080}, true}, {{1920, -420, 1080, 1920}, false}},
                             {0, -420, 3000, 1920},
                             {{240, 420, 1440, 1080}, {1920, 555, 1080, 810}},
                             0},
                    DeskCase{"three in a row, no primary flagged: the first takes the pointer",
                             {{{0, 0, 800, 600}, false}, {{800, 0, 800, 600}, false}, {{1600, 0, 800, 600}, false}},
                             {0, 0, 2400, 600},
                             {{0, 0, 800, 600}, {800, 0, 800, 600}, {1600, 0, 800, 600}},
                             0},
                    DeskCase{"a monitor without pixels is left out",
                             {{{0, 0, 0, 0}, false}, {{0, 0, 1024, 768}, true}},
                             {0, 0, 1024, 768},
                             {{0, 0, 1024, 768}},
                             0}));

TEST(MonitorLayout, NoMonitorGivesNoFrame) {
  MonitorLayout layout = layOutMonitors(nullptr, 0);
  EXPECT_EQ(layout.count, 0);
  EXPECT_EQ(layout.windowWidth, 0);
  EXPECT_EQ(layout.windowHeight, 0);
}

TEST(MonitorLayout, MonitorsBeyondTheMostAreLeftWithoutAFrame) {
  std::vector<DeskMonitor> monitors;
  for (int i = 0; i < kMostMonitors + 2; ++i) monitors.push_back({{i * 640, 0, 640, 480}, i == kMostMonitors + 1});
  MonitorLayout layout = layOutMonitors(monitors.data(), static_cast<int>(monitors.size()));
  EXPECT_EQ(layout.count, kMostMonitors);
  EXPECT_EQ(layout.frame[kMostMonitors - 1].x, (kMostMonitors - 1) * 640);
  // The window still covers the last two, black.
  EXPECT_EQ(layout.windowWidth, (kMostMonitors + 2) * 640);
  // The primary one is beyond them: the first takes the pointer.
  EXPECT_EQ(layout.pointerMonitor, 0);
}

}  // namespace
