/*
 * Formats a message in two passes, one to measure and one to fill, and writes it to standard error
 * as one line.
 */
#include "ports/linux/process/error_line.h"

#include <cstdio>
#include <string>

#include "text/one_line.h"

void printErrorLineV(const char* format, va_list arguments) {
  // The measuring pass uses up arguments, so the second pass needs its own copy.
  va_list again;
  va_copy(again, arguments);
  int length = std::vsnprintf(nullptr, 0, format, arguments);
  std::string message(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(message.data(), message.size() + 1, format, again);
  va_end(again);
  // One write of the whole line.
  std::string line = "kelvo: " + oneLine(message) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void printErrorLine(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  printErrorLineV(format, arguments);
  va_end(arguments);
}
