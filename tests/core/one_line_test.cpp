#include "text/one_line.h"

#include <gtest/gtest.h>

#include <string>

TEST(OneLine, ControlCharactersAreWrittenAsEscapes) {
  using namespace std::string_literals;
  struct Case {
    std::string text, line;
  } cases[] = {
      {"kelvo.png", "kelvo.png"},
      {"a\nb", "a\\nb"},
      {"\r\t", "\\r\\t"},
      {"\x1b[2J\x07", "\\x1b[2J\\x07"},
      {"del\x7f", "del\\x7f"},
      {"nul\0end"s, "nul\\x00end"},
      {"caf\xc3\xa9 \\n", "caf\xc3\xa9 \\n"},  // UTF-8 and a written backslash stay
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(oneLine(c.text), c.line) << c.line;
}
