// The Linux port's platform operations, over GTK for the setup, the
// settings folder and GdkPixbuf for the user's picture.
#include <utility>

#include "ports/files/settings_directory.h"
#include "ports/linux/files/saved_picture.h"
#include "ports/linux/gtk/gtk_setup.h"
#include "ports/linux/linux_platform.h"
#include "ports/linux/process/ending_signals.h"
#include "ports/linux/process/error_line.h"
#include "ports/linux/user_picture/user_picture.h"

LinuxPlatform::LinuxPlatform(BackgroundChoice background, std::string imageFile)
    : background(background), imageFile(std::move(imageFile)), setup(std::make_unique<GtkSetup>()) {}

LinuxPlatform::~LinuxPlatform() = default;

uint32_t LinuxPlatform::calendarTime() { return ::calendarTime(); }

SettingsFileBytes LinuxPlatform::readSettingsFile() { return ::readSettingsFile(); }

bool LinuxPlatform::saveSettingsFile(const SettingsFileBytes& bytes) { return ::saveSettingsFile(bytes); }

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
