// The three built-in pictures, 512 x 384 pixels each, embedded in the program
// as raw 32-bit pixels (bytes blue, green, red, fourth) so that nothing is
// decoded or read from disk at start-up.
#pragma once

#include "sim/grid.h"

extern "C" {
extern const Pixel kelvoPicture0[kCellCount];  // "Kelvo": blue-violet speckle
extern const Pixel kelvoPicture1[kCellCount];  // "Checkers"
extern const Pixel kelvoPicture2[kCellCount];  // "Norva Logo"
}
