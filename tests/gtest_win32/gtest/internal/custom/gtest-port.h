// GoogleTest's customisation header for the Windows cross build. With the
// win32 thread model the C++ library has no std::mutex or
// std::condition_variable, which GoogleTest's own Notification is built on;
// this one waits on a Win32 event instead (notification.cpp). The handle
// travels as void*, so no Windows header reaches the tests.
#pragma once

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

class Notification {
 public:
  Notification();
  ~Notification();
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify();
  void WaitForNotification();

 private:
  void* event_;
};

}  // namespace internal
}  // namespace testing
