// kelvo: the saver and its setup on Linux.
#include <string>

#include "shell/shell.h"

int main(int argc, char** argv) {
  // The shell reads the letter behind a program path as Windows passes it
  // in one string; rebuilt from the argument list with a path free of
  // spaces, that letter is the second character of the first argument.
  std::string commandLine = "kelvo";
  if (argc > 1) commandLine += std::string(" ") + argv[1];
  return runProgram(nullptr, commandLine.c_str());
}
