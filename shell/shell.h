// The shell, written once over the platform interface: start-up and the
// command letter, the saver run as a loop of steps, and the setup dialog's
// logic (shell/setup.h). Its state lives in the values it makes.
#pragma once

#include <optional>

#include "run/pacing.h"
#include "run/saver_run.h"
#include "shell/platform.h"
#include "shell/saver_input.h"

// The option letter behind the program path: for "P /s" or "\"P\" /s" it is
// 's'; NUL when there is none. Never reads past the terminating NUL.
char readCommandLetter(const char* commandLine);

// What a command line without a letter asks for. Windows runs a .scr with
// none for Explorer's "Configure" and documents it as the settings dialog;
// the Linux program, started by hand or by a daemon, runs the saver.
enum class WithoutLetter { runsSaver, opensSetup };

// Start-up: setup for c or C, the saver on display for s or S, what
// withoutLetter says for NUL, 0 for anything else.
int runProgram(Platform& platform, SaverDisplay& display, char letter, WithoutLetter withoutLetter);

// A saver run as the owner of its loop steps it: made once, then stepped
// until it ends, the display's events taken between the steps and its
// pace kept by the one pacer. Native programs step it in the loop of
// runSaver, the web page at the browser's refreshes, the tests from a table.
struct SaverLoop {
  // Empty when memory could not be had; the input then says the run ended.
  std::optional<SaverRun> run;
  SaverInput input = {};
  // Made once the display is open, for its refreshes.
  std::optional<Pacer> pacer = {};
  int refreshRate = 0;        // the display's, as the pacer was last told
  SaverEvents events = {};    // the latest pump's
  bool framePending = false;  // run's frame is computed and not yet shown
};

// The set-up of a saver run, in the run's order, up to the display: the
// settings file, the clock, the user's picture and the command line's
// background, then the run itself.
SaverLoop startSaver(Platform& platform);

// Opens the display for the run, unless the process has been asked to end,
// and makes the pacer for its refreshes; false, with the run ended as
// without input, when nothing can be shown.
bool openSaverDisplay(SaverLoop& loop, Platform& platform, SaverDisplay& display);

// One step at now, the time the step begins on the display's clock: the
// frame computed in the step before, if any, goes to the display, and what
// the display has seen since is taken as input (a request to end as the
// window closed); then, unless the run has ended, the next frame is
// computed, ready for the next step. So each frame is computed before the
// wait that precedes its showing, and a run that input ends computes
// nothing more. False once the run has ended.
bool stepSaver(SaverLoop& loop, Platform& platform, SaverDisplay& display, Nanoseconds now);

// The whole saver run on display; returns the run's exit code: that of the
// event that ended it, 0 for a display that could not open.
int runSaver(Platform& platform, SaverDisplay& display);
