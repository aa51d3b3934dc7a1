// kelvo: the saver and its setup on Linux, and the saver that xscreensaver
// or MATE's saver runs in a window of theirs.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "shell/linux/command_line.h"
#include "shell/linux/ending_signals.h"
#include "shell/linux/error_line.h"
#include "shell/linux/linux_platform.h"
#include "shell/shell.h"
#include "shell/user_picture/user_picture.h"
#include "kelvo_version.h"

namespace {

std::string imageFile;  // --image, empty for none

}  // namespace

// Read only when a saver run starts: the setup and the letters that end at
// once never touch the file.
const uint32_t* userPictureForRun() {
  if (imageFile.empty()) return nullptr;
  static std::vector<Pixel> picture;
  std::string reason;
  // A signal to end stops the decoding at once; the run then ends unseen.
  if (loadUserPicture(imageFile.c_str(), picture, reason, endingSignalDescriptor())) return picture.data();
  // The run goes on with the built-in choice.
  if (!reason.empty()) printErrorLine("%s", reason.c_str());
  return nullptr;
}

int main(int argc, char** argv) {
  // Before anything else, so that a signal to end is answered at any moment.
  catchEndingSignals();
  CommandLine commandLine = parseCommandLine(argc, argv, std::getenv("XSCREENSAVER_WINDOW"));
  switch (commandLine.action) {
    case ProgramAction::badUsage: printErrorLine("%s", commandLine.error.c_str()); return 2;
    case ProgramAction::showHelp: std::fputs(kHelpText, stdout); return 0;
    case ProgramAction::showVersion:
      std::printf("kelvo %s\n%s\n%s\n", KELVO_VERSION, KELVO_COPYRIGHT, KELVO_LICENCE);
      return 0;
    case ProgramAction::hostedSaver:
    case ProgramAction::commandLetter: break;
  }
  // Only the saver's set-up reads it; the setup dialog keeps to the file.
  runBackground = commandLine.background;
  imageFile = commandLine.image;
  if (commandLine.action == ProgramAction::hostedSaver) {
    // The same saver run, drawn into a window that another program owns.
    drawIntoWindow(commandLine.window);
    return hostedRunExitStatus(runSaver(nullptr));
  }
  return runProgram(nullptr, commandLine.windowsCommandLine.c_str());
}
