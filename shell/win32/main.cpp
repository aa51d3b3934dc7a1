// The program entry of kelvo.scr. The screen-saver host's letter is read
// from the whole command line, so the arguments Windows splits off are unused.
#include <windows.h>

#include "shell/shell.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return runProgram(instance, GetCommandLineA()); }
