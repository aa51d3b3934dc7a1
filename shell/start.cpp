#include "settings/settings.h"
#include "shell/setup.h"
#include "shell/shell.h"

char readCommandLetter(const char* commandLine) {
  // The letter stands at a fixed distance behind the program path: after a
  // quoted path, the closing quote, a separator and a prefix; after a plain
  // one, a separator and a prefix. Neither is examined.
  const char* p = commandLine;
  int distance = 2;
  if (*p == '"') {
    ++p;
    while (*p != '"' && *p != '\0') ++p;
    distance = 3;
  } else {
    while (*p != ' ' && *p != '\0') ++p;
  }
  for (int i = 0; i < distance; ++i) {
    if (*p == '\0') return '\0';
    ++p;
  }
  return *p;
}

int runProgram(Platform& platform, SaverDisplay& display, char letter, WithoutLetter withoutLetter) {
  if (letter == '\0') letter = withoutLetter == WithoutLetter::opensSetup ? 'c' : 's';
  if (letter == 'c' || letter == 'C') {
    runSetup(platform, loadSettings(platform.readSettingsFile(), platform.calendarTime()));
    return 0;
  }
  if (letter == 's' || letter == 'S') return runSaver(platform, display);
  return 0;
}
