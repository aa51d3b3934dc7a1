#include "fake_platform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Their addresses are the windows' handles; nothing is ever stored in them.
const char saverWindowObject = 0, ownerWindowObject = 0, dialogWindowObject = 0;

bool frameBorderBlack(const FrameBuffer& frame) {
  for (int x = 0; x < kWidth; ++x)
    if (frame.pixel[x] != 0 || frame.pixel[(kHeight - 1) * kWidth + x] != 0) return false;
  for (int y = 0; y < kHeight; ++y)
    if (frame.pixel[y * kWidth] != 0 || frame.pixel[y * kWidth + kWidth - 1] != 0) return false;
  return true;
}

}  // namespace

std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

WindowHandle fakeSaverWindow() { return const_cast<char*>(&saverWindowObject); }
WindowHandle fakeOwnerWindow() { return const_cast<char*>(&ownerWindowObject); }
WindowHandle fakeDialogWindow() { return const_cast<char*>(&dialogWindowObject); }

void FakePlatform::deliverArrivals(int frame) {
  auto found = arrivals.find(frame);
  if (found == arrivals.end()) return;
  for (const WindowMessage& message : found->second) queue.push_back(message);
}

WindowHandle FakeDisplay::open(MessageHandler& saverWindow, const char* title, int width, int height,
                               int bitsPerPixel) {
  platform.record(std::string("open ") + title + " " + std::to_string(width) + "x" + std::to_string(height) + "x" +
                  std::to_string(bitsPerPixel));
  platform.saverWindow = &saverWindow;
  platform.deliverArrivals(0);
  return openSucceeds ? fakeSaverWindow() : nullptr;
}

int32_t FakeDisplay::waitForVerticalBlank() {
  platform.record("wait");
  return 0;
}

void FakeDisplay::close() { platform.record("close"); }

void FakeDisplay::present(const FrameBuffer& frame) {
  platform.record("present");
  bool same = false;
  if (reference) {
    computeFrameStraight(*reference);
    same = std::memcmp(reference->frame->pixel, frame.pixel, sizeof frame.pixel) == 0;
  }
  frames.push_back(PresentedFrame{same, frameBorderBlack(frame)});
  if (static_cast<int>(frames.size()) > frameLimit) {
    ADD_FAILURE() << "the frame loop did not end";
    platform.queue.push_front(WindowMessage{nullptr, kWmQuit, 0, 0});
  }
}

void FakeDisplay::pumpEvents() {
  // Frame 0's messages came with the open.
  if (frames.size() > 1) platform.deliverArrivals(static_cast<int>(frames.size()) - 1);
}

bool FakePlatform::peekMessage(WindowMessage& message) {
  if (queue.empty()) {
    record("peek none");
    return false;
  }
  message = queue.front();
  queue.pop_front();
  record("peek " + hex(message.message));
  return true;
}

bool FakePlatform::getMessage(WindowMessage& message) {
  if (queue.empty()) {
    // A real platform would wait for ever here.
    ADD_FAILURE() << "getMessage on an empty queue";
    message = WindowMessage{nullptr, kWmQuit, 0, 0};
    return false;
  }
  message = queue.front();
  queue.pop_front();
  record("get " + hex(message.message));
  return message.message != kWmQuit;
}

void FakePlatform::translateAndDispatchMessage(const WindowMessage& message) {
  record("dispatch " + hex(message.message));
  if (message.window == fakeSaverWindow() && saverWindow != nullptr)
    saverWindow->handleMessage(message.window, message.message, message.wParam, message.lParam);
  if (message.window == fakeOwnerWindow() && ownerWindow != nullptr)
    ownerWindow->handleMessage(message.window, message.message, message.wParam, message.lParam);
}

// A value no procedure makes up, so a test can see that it was passed on.
constexpr MessageLong kDefaultResult = 0x5A5A;

MessageLong FakePlatform::defaultWindowProc(WindowHandle window, uint32_t message, MessageParam wParam,
                                            MessageLong lParam) {
  std::string who = window == fakeSaverWindow() ? "saver" : window == fakeOwnerWindow() ? "owner" : "other";
  record("default " + who + " " + hex(message) + " " + std::to_string(wParam) + " " + std::to_string(lParam));
  return kDefaultResult;
}

void FakePlatform::postQuitMessage(int exitCode) {
  record("postQuit " + std::to_string(exitCode));
  queue.push_back(WindowMessage{nullptr, kWmQuit, static_cast<MessageParam>(exitCode), 0});
}

void FakePlatform::destroyWindow(WindowHandle window) {
  if (window == fakeOwnerWindow()) {
    record("destroy owner");
    if (ownerWindow != nullptr) ownerWindow->handleMessage(window, kWmDestroy, 0, 0);
  } else if (window == fakeDialogWindow()) {
    record("destroy dialog");
    if (dialog != nullptr) dialog->handleMessage(window, kWmDestroy, 0, 0);
  } else {
    record("destroy other");
  }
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

void FakePlatform::hideCursor() { record("hideCursor"); }

const uint32_t* FakePlatform::userPictureForRun() {
  record("userPictureForRun");
  return userPicture;
}

void FakePlatform::showMessageBox(WindowHandle owner, const char* text, const char* caption) {
  std::string who = owner == nullptr ? "none" : owner == fakeDialogWindow() ? "dialog" : "other";
  record(std::string("messageBox ") + who + " " + caption + ": " + text);
}

WindowHandle FakePlatform::createSetupOwnerWindow(MessageHandler& owner) {
  record("createOwner");
  ownerWindow = &owner;
  return fakeOwnerWindow();
}

bool FakePlatform::runSetupDialog(WindowHandle owner, MessageHandler& dialogHandler) {
  record(std::string("runDialog ") + (owner == fakeOwnerWindow() ? "owner" : "other"));
  if (!dialogOpens) return false;
  dialog = &dialogHandler;
  dialogHandler.handleMessage(fakeDialogWindow(), kWmInitDialog, 0, 0);
  if (userAtDialog) userAtDialog(fakeDialogWindow());
  if (!dialogEnded) ADD_FAILURE() << "the dialog was left open";
  return true;
}

void FakePlatform::endDialog(WindowHandle dialogWindow, MessageLong result) {
  record(std::string("endDialog ") + (dialogWindow == fakeDialogWindow() ? "dialog " : "other ") +
         std::to_string(result));
  dialogEnded = true;
}

void FakePlatform::setButtonCheck(WindowHandle, int controlId, bool checked) {
  record("check " + std::to_string(controlId) + (checked ? " on" : " off"));
  buttonChecks[controlId] = checked;
}
