// Text from outside the program (a file name, an argument, a variable, a
// library's message) made fit to stand in a one-line message.
#pragma once

#include <string>
#include <string_view>

// The text with each control character written as an escape: \n, \r and \t
// for those, \xHH for the others (and for DEL). Other bytes stay as they are.
std::string oneLine(std::string_view text);
