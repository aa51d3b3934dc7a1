// The background: one of three built-in pictures, or all three in turn with
// cross-fades of 256 frames each.
#pragma once

#include "sim/grid.h"

constexpr int kPictureCount = 3;

// The pictures carried by the program; a picture may be swapped for another
// of the same layout before a run starts (the headless renderer does).
extern const Pixel* builtInPictures[kPictureCount];

extern BackgroundImage* backgroundImage;

// A picture of the user's own for this run, laid out as the built-in ones,
// or null. Set before the run's set-up; it must last as long as the run.
extern const Pixel* userPicture;

struct CycleState {
  int8_t cycleFrom;  // index of the picture fading out
  int8_t cycleTo;    // index of the picture fading in
  int8_t cycleStep;
  int16_t cycleCounter;
};

extern CycleState cycleState;

// Puts userPicture, when there is one, in builtInPictures in place of the
// picture the run shows first: in single-picture mode the one the settings
// name, in cycle mode the one the first fade starts from. A picture index
// outside 0 to 2 is set to 0 then, so that the user's picture is shown and
// not a dark surface. Called in the run's set-up once the settings are
// known, before loadPicture; draws nothing. The swap lasts for the process.
void placeUserPicture();
// Single-picture mode: copies the chosen picture, or nothing for an index
// outside 0 to 2. Cycle mode: writes nothing.
void loadPicture();
// The next frame's position in the cycle, and the background blended for it
// with the chosen kernels (render/frame_kernels.h).
void advanceCycle();
// The blend of pixels [first, end), per channel from + floor((to - from) * t
// / 256) with the top byte 0: the plain loop, which the faster kernels are
// tested against.
void blendPixels(Pixel* target, const Pixel* from, const Pixel* to, int16_t t, int first, int end);
