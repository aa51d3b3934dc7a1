// The Linux port's platform: the calendar, kelvo.ini in the configuration
// folder, what the command line asks of the saver run, the user's picture
// decoded in a child process, and the setup dialog on GTK 3. The saver's
// displays are the hosts of sdl_host.h and xlib_host.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ports/linux/process/ending_signals.h"
#include "settings/settings.h"
#include "shell/platform.h"
#include "sim/grid.h"

class GtkSetup;

class LinuxPlatform final : public Platform {
 public:
  // The saver run's background and picture file (empty for none) as the
  // command line names them.
  LinuxPlatform(BackgroundChoice background, std::string imageFile);
  ~LinuxPlatform();

  uint32_t calendarTime() override;
  SettingsFileBytes readSettingsFile() override;
  bool saveSettingsFile(const SettingsFileBytes& bytes) override;
  // The full-screen display hides the pointer over its windows itself; in
  // another program's window the pointer is that program's business.
  void hideCursor() override {}
  BackgroundChoice backgroundForRun() override { return background; }
  const uint32_t* userPictureForRun() override;
  void showMessageBox(const char* text, const char* caption) override;
  bool runSetupDialog(SetupModel& model) override;
  // A saver daemon's SIGTERM, or any of the signals to end (ending_signals.h).
  bool endRequested() override { return endingSignalArrived(); }

 private:
  BackgroundChoice background;
  std::string imageFile;
  std::vector<Pixel> userPicture;
  std::unique_ptr<GtkSetup> setup;
};
