// kelvo: the saver and its setup on Linux, and the saver that xscreensaver
// or MATE's saver runs in a window of theirs. Loaded by kelvo's main
// (main.cpp) once the signals that end a run are caught.
#include "ports/linux/program.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "kelvo_version.h"
#include "ports/linux/command_line.h"
#include "ports/linux/frame_rate_display.h"
#include "ports/linux/linux_platform.h"
#include "ports/linux/process/error_line.h"
#include "ports/linux/saver_hosts.h"
#include "ports/linux/x11/xlib_host.h"
#include "shell/shell.h"

extern "C" int kelvoProgramMain(int argc, char** argv) {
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
  // Only the saver's set-up asks for them; the setup dialog keeps to the file.
  LinuxPlatform platform(commandLine.background, commandLine.image);
  if (commandLine.action == ProgramAction::hostedSaver) {
    // The same saver run, drawn into a window that another program owns.
    XlibHost display(commandLine.window);
    FrameRateDisplay counted(display);
    SaverDisplay& shown = commandLine.showFrameRate ? static_cast<SaverDisplay&>(counted) : display;
    return display.exitStatus(runSaver(platform, shown));
  }
  // Full screen: the first host of the table that the environment offers.
  std::unique_ptr<SaverDisplay> display = chooseSaverHost({std::getenv("WAYLAND_DISPLAY"), commandLine.x11}).make();
  // --fps counts the frames on their way to the display.
  FrameRateDisplay counted(*display);
  SaverDisplay& shown = commandLine.showFrameRate ? static_cast<SaverDisplay&>(counted) : *display;
  return runProgram(platform, shown, commandLine.letter, WithoutLetter::runsSaver);
}
