// A drop: a spherical-cap dent pressed into the current field.
#pragma once

#include <cstdint>

// Subtracts from every interior cell within radius of (x, y) a height that
// falls from depth at the centre to 0 at the rim. The centre may lie anywhere.
void stampDrop(int32_t x, int32_t y, int32_t radius, int32_t depth);
