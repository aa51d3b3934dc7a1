// The program entry of kelvo.scr. The screen-saver host's letter is read
// from the whole command line, so the arguments Windows splits off are unused.
#include <windows.h>

#include "ports/win32/exclusive_display.h"
#include "ports/win32/gdi_display.h"
#include "ports/win32/saver_window.h"
#include "ports/win32/win32_platform.h"
#include "shell/fallback_display.h"
#include "shell/shell.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  Win32Platform platform(instance);
  Win32SaverWindow saverWindow(instance);
  ExclusiveDisplay exclusive(saverWindow);
  GdiDisplay windowed(saverWindow);
  FallbackDisplay display(exclusive, windowed);
  return runProgram(platform, display, readCommandLetter(GetCommandLineA()), WithoutLetter::opensSetup);
}
