// What kelvo says on standard error: always one line, "kelvo: " and the
// message, whatever the values it echoes hold.
#pragma once

#include <cstdarg>

[[gnu::format(printf, 1, 2)]] void printErrorLine(const char* format, ...);
[[gnu::format(printf, 1, 0)]] void printErrorLineV(const char* format, va_list arguments);
