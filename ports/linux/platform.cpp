// The Linux port's platform operations, over GTK for the setup, the
// settings folder and GdkPixbuf for the user's picture.
#include <ctime>
#include <utility>

#include "ports/linux/ending_signals.h"
#include "ports/linux/error_line.h"
#include "ports/linux/gtk_setup.h"
#include "ports/linux/linux_platform.h"
#include "ports/linux/saved_picture.h"
#include "ports/linux/user_picture/user_picture.h"
#include "ports/settings_directory.h"

LinuxPlatform::LinuxPlatform(BackgroundChoice background, std::string imageFile)
    : background(background), imageFile(std::move(imageFile)), setup(std::make_unique<GtkSetup>()) {}

LinuxPlatform::~LinuxPlatform() = default;

uint32_t LinuxPlatform::calendarTime() { return static_cast<uint32_t>(std::time(nullptr)); }

SettingsFileBytes LinuxPlatform::readSettingsFile() { return ::readSettingsFile(findSettingsDirectory()); }

bool LinuxPlatform::saveSettingsFile(const SettingsFileBytes& bytes) {
  return ::saveSettingsFile(makeSettingsDirectory(), bytes);
}

// Read only when a saver run starts: the setup and the letters that end at
// once never touch the file. --image wins over the picture the settings
// dialog saved.
const uint32_t* LinuxPlatform::userPictureForRun() {
  std::string file = imageFile;
  if (file.empty()) {
    SavedPicture saved = readSavedPicture(findSettingsDirectory());
    if (!saved.problem.empty()) printErrorLine("%s", saved.problem.c_str());
    file = saved.path;
  }
  if (file.empty()) return nullptr;
  std::string reason;
  // A signal to end stops the decoding at once; the run then ends unseen.
  if (loadUserPicture(file.c_str(), userPicture, reason, endingSignalDescriptor())) return userPicture.data();
  // The run goes on with the built-in choice.
  if (!reason.empty()) printErrorLine("%s", reason.c_str());
  return nullptr;
}

void LinuxPlatform::showMessageBox(const char* text, const char* caption) {
  setup->showMessageBox(text, caption, false);
}

bool LinuxPlatform::runSetupDialog(SetupModel& model) { return setup->run(model); }
