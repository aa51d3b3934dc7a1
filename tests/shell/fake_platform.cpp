#include "fake_platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

bool frameBorderBlack(const FrameBuffer& frame) {
  for (int x = 0; x < kWidth; ++x)
    if (frame.pixel[x] != 0 || frame.pixel[(kHeight - 1) * kWidth + x] != 0) return false;
  for (int y = 0; y < kHeight; ++y)
    if (frame.pixel[y * kWidth] != 0 || frame.pixel[y * kWidth + kWidth - 1] != 0) return false;
  return true;
}

}  // namespace

bool FakeDisplay::open() {
  opened = true;
  // The fake puts the pointer on the frame's centre from where it was.
  queued.add(pointerPlacedFrom(100, 100));
  for (const SaverEvent& event : whileOpening) queued.add(event);
  return openSucceeds;
}

int FakeDisplay::refreshRate() {
  int rate = 60;
  for (const auto& [afterFrame, newRate] : rates)
    if (afterFrame < static_cast<int>(frames.size())) rate = newRate;
  return rate;
}

void FakeDisplay::present(const FrameBuffer& frame) {
  bool same = false;
  if (reference) {
    computeFrameStraight(*reference);
    same = std::memcmp(reference->frame->pixel, frame.pixel, sizeof frame.pixel) == 0;
  }
  frames.push_back(PresentedFrame{same, frameBorderBlack(frame)});
  if (static_cast<int>(frames.size()) > frameLimit && !overran) {
    overran = true;
    ADD_FAILURE() << "the frame loop did not end";
  }
}

void FakeDisplay::pumpEvents(SaverEvents& events) {
  events.takeFrom(queued);
  if (overran) events.add(windowClosed(0xDEAD));
  auto found = arrivals.find(static_cast<int>(frames.size()) - 1);
  if (found == arrivals.end()) return;
  for (const SaverEvent& event : found->second) events.add(event);
}

// The file as plainly as the shell's tests need it; what may stand at the
// path instead is the ports' to care about, and tested with them.
SettingsFileBytes FakePlatform::readSettingsFile() {
  std::ifstream in(settingsDirectory + "/" + kSettingsFileName, std::ios::binary);
  std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
  return settingsFileFrom(bytes.data(), bytes.size());
}

bool FakePlatform::saveSettingsFile(const SettingsFileBytes& bytes) {
  std::ofstream out(settingsDirectory + "/" + kSettingsFileName, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.byte), static_cast<std::streamsize>(bytes.count));
  out.close();
  return !out.fail();
}

// A view as every port's is: the marks at the start, then each click handed
// to the model and what it asks for done, until it asks to close.
bool FakePlatform::runSetupDialog(SetupModel& model) {
  dialogShown = true;
  if (!dialogOpens) return false;
  marksShown.push_back(model.marks());
  for (int id : clicks) {
    switch (model.command(id, true)) {
      case SetupAction::nothing: break;
      case SetupAction::showMarks: marksShown.push_back(model.marks()); break;
      case SetupAction::showAbout: aboutShown += 1; break;
      case SetupAction::close: dialogClosed = true; return true;
    }
  }
  ADD_FAILURE() << "the dialog was left open";
  return true;
}
