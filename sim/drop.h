// A drop: a spherical-cap dent pressed into the current field.
#pragma once

#include <cstdint>

// Subtracts from every interior cell within radius of (x, y) a height that
// falls from depth at the centre to 0 at the rim. The centre may lie anywhere.
void stampDrop(int32_t x, int32_t y, int32_t radius, int32_t depth);

// A frame's drops can wait until its wave step has passed their rows, so that
// the step, the drops and the shading go through the field in one pass.
// While drops are held, stampDrop sets its heights aside instead of taking
// them from the field; pressHeldDrops takes what is aside for one row from
// that row of a field and forgets it. Subtraction in another order gives the
// same heights, so the field ends as if every drop had been pressed at once.
void setDropsHeld(bool held);
bool holdsDrops(int32_t row);
void pressHeldDrops(int32_t* field, int32_t row);
