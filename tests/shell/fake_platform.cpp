#include "fake_platform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "render/pictures.h"
#include "render/shade.h"
#include "resources/built_in_pictures.h"
#include "settings/settings.h"
#include "shell/settings_directory.h"
#include "shell/shell.h"
#include "sim/field.h"

FakePlatform fake;

namespace {

char saverWindowObject, ownerWindowObject, dialogWindowObject;

void record(const std::string& call) { fake.calls.push_back(call); }

void deliverArrivals(int frame) {
  auto found = fake.arrivals.find(frame);
  if (found == fake.arrivals.end()) return;
  for (const WindowMessage& message : found->second) fake.queue.push_back(message);
}

bool frameBorderBlack(const FrameBuffer& frame) {
  for (int x = 0; x < kWidth; ++x)
    if (frame.pixel[x] != 0 || frame.pixel[(kHeight - 1) * kWidth + x] != 0) return false;
  for (int y = 0; y < kHeight; ++y)
    if (frame.pixel[y * kWidth] != 0 || frame.pixel[y * kWidth + kWidth - 1] != 0) return false;
  return true;
}

// Shading the inputs as they stand now must give the frame shown: this
// fails when the background changed after the frame was shaded.
bool frameMatchesShading(const FrameBuffer& frame) {
  static FrameBuffer expected;
  std::memset(&expected, 0, sizeof expected);
  shadeRows(expected.pixel, fields.current->cell, backgroundImage->pixel, lightPosition, 1, kHeight - 1);
  return std::memcmp(expected.pixel, frame.pixel, sizeof expected.pixel) == 0;
}

}  // namespace

std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

WindowHandle fakeSaverWindow() { return &saverWindowObject; }
WindowHandle fakeOwnerWindow() { return &ownerWindowObject; }
WindowHandle fakeDialogWindow() { return &dialogWindowObject; }

void resetFake() {
  fake = FakePlatform{};
  quitRequested = 0;
  lastMessage = WindowMessage{};
  setupOwnerWindow = nullptr;
  saverSettings = SaverSettings{1, 0};
  cycleState = CycleState{0, 2, 0, 0};
  // A user's picture takes a built-in one's place for the rest of a process.
  userPicture = nullptr;
  builtInPictures[0] = kelvoPicture0;
  builtInPictures[1] = kelvoPicture1;
  builtInPictures[2] = kelvoPicture2;
}

std::string findSettingsDirectory() { return fake.settingsDirectory; }
std::string makeSettingsDirectory() { return fake.settingsDirectory; }

// The file as plainly as the shell's tests need it; what may stand at the
// path instead is the ports' to care about, and tested with them.
SettingsFileBytes readSettingsFile(const std::string& directory) {
  std::ifstream in(directory + "/" + kSettingsFileName, std::ios::binary);
  std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
  return settingsFileFrom(bytes.data(), bytes.size());
}

bool saveSettingsFile(const std::string& directory, const SettingsFileBytes& bytes) {
  std::ofstream out(directory + "/" + kSettingsFileName, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.byte), static_cast<std::streamsize>(bytes.count));
  out.close();
  return !out.fail();
}

WindowHandle DisplayDevice::open(InstanceHandle, WindowProc windowProc, const char* title, int width, int height,
                                 int bitsPerPixel) {
  record(std::string("open ") + title + " " + std::to_string(width) + "x" + std::to_string(height) + "x" +
         std::to_string(bitsPerPixel));
  fake.saverProc = windowProc;
  deliverArrivals(0);
  return fake.openSucceeds ? fakeSaverWindow() : nullptr;
}

int32_t DisplayDevice::waitForVerticalBlank() {
  record("wait");
  return 0;
}

void DisplayDevice::close() { record("close"); }

void DisplayDevice::present(const FrameBuffer& frame) {
  record("present");
  bool overUserPicture = fake.userPicture != nullptr &&
                         std::memcmp(backgroundImage->pixel, fake.userPicture, sizeof backgroundImage->pixel) == 0;
  fake.frames.push_back(
      PresentedFrame{cycleState.cycleCounter, frameMatchesShading(frame), frameBorderBlack(frame), overUserPicture});
  fake.framesPresented += 1;
  if (fake.framesPresented > fake.frameLimit) {
    ADD_FAILURE() << "the frame loop did not end";
    quitRequested = 1;
  }
  if (fake.framesPresented > 1) deliverArrivals(fake.framesPresented - 1);
}

bool peekMessage(WindowMessage& message) {
  if (fake.queue.empty()) {
    record("peek none");
    return false;
  }
  message = fake.queue.front();
  fake.queue.pop_front();
  record("peek " + hex(message.message));
  return true;
}

bool getMessage(WindowMessage& message) {
  if (fake.queue.empty()) {
    // A real platform would wait for ever here.
    ADD_FAILURE() << "getMessage on an empty queue";
    message = WindowMessage{nullptr, kWmQuit, 0, 0};
    return false;
  }
  message = fake.queue.front();
  fake.queue.pop_front();
  record("get " + hex(message.message));
  return message.message != kWmQuit;
}

void translateAndDispatchMessage(const WindowMessage& message) {
  record("dispatch " + hex(message.message));
  if (message.window == fakeSaverWindow() && fake.saverProc != nullptr)
    fake.saverProc(message.window, message.message, message.wParam, message.lParam);
  if (message.window == fakeOwnerWindow() && fake.ownerProc != nullptr)
    fake.ownerProc(message.window, message.message, message.wParam, message.lParam);
}

// A value no procedure makes up, so a test can see that it was passed on.
constexpr MessageLong kDefaultResult = 0x5A5A;

MessageLong defaultWindowProc(WindowHandle window, uint32_t message, MessageParam wParam, MessageLong lParam) {
  std::string who = window == fakeSaverWindow() ? "saver" : window == fakeOwnerWindow() ? "owner" : "other";
  record("default " + who + " " + hex(message) + " " + std::to_string(wParam) + " " + std::to_string(lParam));
  return kDefaultResult;
}

void postQuitMessage(int exitCode) {
  record("postQuit " + std::to_string(exitCode));
  fake.queue.push_back(WindowMessage{nullptr, kWmQuit, static_cast<MessageParam>(exitCode), 0});
}

void destroyWindow(WindowHandle window) {
  if (window == fakeOwnerWindow()) {
    record("destroy owner");
    if (fake.ownerProc != nullptr) fake.ownerProc(window, kWmDestroy, 0, 0);
  } else if (window == fakeDialogWindow()) {
    record("destroy dialog");
    if (fake.dialogProc != nullptr) fake.dialogProc(window, kWmDestroy, 0, 0);
  } else {
    record("destroy other");
  }
}

void hideCursor() { record("hideCursor"); }

const uint32_t* userPictureForRun() {
  record("userPictureForRun");
  return fake.userPicture;
}

void showMessageBox(WindowHandle owner, const char* text, const char* caption) {
  std::string who = owner == nullptr ? "none" : owner == fakeDialogWindow() ? "dialog" : "other";
  record(std::string("messageBox ") + who + " " + caption + ": " + text);
}

WindowHandle createSetupOwnerWindow(InstanceHandle, WindowProc ownerProc) {
  record("createOwner");
  fake.ownerProc = ownerProc;
  return fakeOwnerWindow();
}

bool runSetupDialog(InstanceHandle, WindowHandle owner, WindowProc dialogProc) {
  record(std::string("runDialog ") + (owner == fakeOwnerWindow() ? "owner" : "other"));
  if (!fake.dialogOpens) return false;
  fake.dialogProc = dialogProc;
  dialogProc(fakeDialogWindow(), kWmInitDialog, 0, 0);
  if (fake.userAtDialog) fake.userAtDialog(fakeDialogWindow());
  if (!fake.dialogEnded) ADD_FAILURE() << "the dialog was left open";
  return true;
}

void endDialog(WindowHandle dialog, MessageLong result) {
  record(std::string("endDialog ") + (dialog == fakeDialogWindow() ? "dialog " : "other ") + std::to_string(result));
  fake.dialogEnded = true;
}

void setButtonCheck(WindowHandle, int controlId, bool checked) {
  record("check " + std::to_string(controlId) + (checked ? " on" : " off"));
  fake.buttonChecks[controlId] = checked;
}
