// The background: one of three built-in pictures, or all three in turn with
// cross-fades of 256 frames each.
#pragma once

#include "settings/settings.h"
#include "sim/grid.h"

constexpr int kPictureCount = 3;

// The pictures carried by the program: 0 "Kelvo", 1 "Checkers", 2 "Norva Logo".
const Pixel* builtInPicture(int index);

// The three pictures of one run, each laid out as the built-in ones: those
// unless the run is given others (the headless renderer's picture files,
// the user's own picture). They must last as long as the run.
struct RunPictures {
  const Pixel* picture[kPictureCount] = {builtInPicture(0), builtInPicture(1), builtInPicture(2)};
};

struct CycleState {
  int8_t cycleFrom;  // index of the picture fading out
  int8_t cycleTo;    // index of the picture fading in
  int8_t cycleStep;
  int16_t cycleCounter;
};

// Before the first fade: picture 0 towards picture 2.
constexpr CycleState kCycleStart = {0, 2, 0, 0};

// Puts userPicture, when there is one, among the run's pictures in place of
// the picture the run shows first: in single-picture mode the one the
// settings name, in cycle mode the one the first fade of cycle starts from.
// A picture index outside 0 to 2 is set to 0 then, so that the user's
// picture is shown and not a dark surface. Called in the run's set-up once
// the settings are known, before loadPicture; draws nothing.
void placeUserPicture(const Pixel* userPicture, const CycleState& cycle, SaverSettings& settings,
                      RunPictures& pictures);
// Single-picture mode: copies the chosen picture, or nothing for an index
// outside 0 to 2. Cycle mode: writes nothing.
void loadPicture(const SaverSettings& settings, const RunPictures& pictures, BackgroundImage& background);
// The blend of pixels [first, end), per channel from + floor((to - from) * t
// / 256) with the top byte 0: the plain loop, which the faster kernels are
// tested against.
void blendPixels(Pixel* target, const Pixel* from, const Pixel* to, int16_t t, int first, int end);
// A blend that gives exactly the bits of blendPixels: that loop, or a
// faster kernel chosen by whoever runs the cycle.
using BlendPixelsKernel = void (*)(Pixel* target, const Pixel* from, const Pixel* to, int16_t t, int first, int end);
// The next frame's position in the cycle, and the background blended for it.
void advanceCycle(CycleState& cycle, const RunPictures& pictures, BlendPixelsKernel blend, BackgroundImage& background);
