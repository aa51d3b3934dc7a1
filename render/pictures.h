// The background: one of three built-in pictures, or all three in turn with
// cross-fades of 256 frames each.
#pragma once

#include "sim/grid.h"

constexpr int kPictureCount = 3;

// The pictures carried by the program; a picture may be swapped for another
// of the same layout before a run starts (the headless renderer does).
extern const Pixel* builtInPictures[kPictureCount];

extern BackgroundImage* backgroundImage;

struct CycleState {
  int8_t cycleFrom;  // index of the picture fading out
  int8_t cycleTo;    // index of the picture fading in
  int8_t cycleStep;
  int16_t cycleCounter;
};

extern CycleState cycleState;

// Single-picture mode: copies the chosen picture, or nothing for an index
// outside 0 to 2. Cycle mode: writes nothing.
void loadPicture();
void advanceCycle();
// Per channel: from + floor((to - from) * t / 256). The top byte comes out 0.
void blendPictures(Pixel* target, const Pixel* from, const Pixel* to, int16_t t);
// The blend of pixels [first, end); blendPictures() is this over every pixel.
void blendPixels(Pixel* target, const Pixel* from, const Pixel* to, int16_t t, int first, int end);
// What blendPictures() runs: blendPixels or a faster kernel with the same
// results (render/frame_kernels.h chooses).
extern void (*blendPixelsKernel)(Pixel* target, const Pixel* from, const Pixel* to, int16_t t, int first, int end);
