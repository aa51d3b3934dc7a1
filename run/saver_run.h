// A saver run as one value: everything a run changes from frame to frame,
// made at its set-up and handed to each step, so that runs are independent
// of each other and of the program around them. The saver and the headless
// renderer both step runs this way, so both compute the same frames.
#pragma once

#include <cstdint>
#include <optional>

#include "frame/frame_kernels.h"
#include "render/pictures.h"
#include "settings/settings.h"
#include "sim/field.h"
#include "sim/grid.h"
#include "sim/movers.h"
#include "sim/rain.h"
#include "sim/random.h"

struct SaverRun {
  SaverSettings settings;
  RunPictures pictures;
  FrameKernels kernels;  // what computeFrame runs
  Random random;
  const TrigTables trigTables;
  Mover movers[2];
  RainState rain;
  LightPosition light;
  CycleState cycle;
  FieldPair fields;
  std::unique_ptr<BackgroundImage> background;
  std::unique_ptr<FrameBuffer> frame;
};

// The set-up before the display opens, in the run's order: the background,
// cleared; the user's picture, when there is one, placed among the
// pictures; the picture; the generator seeded with now, the calendar time;
// tables and movers; fields and frame buffer. settings are as read (their
// one draw made from now, see loadSettings). Empty when memory could not be
// had.
std::optional<SaverRun> setUpSaverRun(uint32_t now, SaverSettings settings, RunPictures pictures,
                                      const Pixel* userPicture, const FrameKernels& kernels);

// A run as the saver and kelvo-frames start one, from the bytes of the
// settings file: the settings loaded with the seed (their one draw made
// from it), the command line's background laid over them, then the run set
// up with the same seed as its calendar time.
std::optional<SaverRun> startSaverRun(const SettingsFileBytes& settingsFile, uint32_t seed, BackgroundChoice background,
                                      RunPictures pictures, const Pixel* userPicture, const FrameKernels& kernels);

// One frame, in the order it happens: the swap of the fields; rain and
// movers naming the frame's drops (and the light); in cycle mode the
// cross-fade; then one pass of the wave step, the drops and the shading with
// the run's kernels.
void computeFrame(SaverRun& run);

// The same frame in whole passes of the plain loops, one after the other:
// step, drops, cross-fade, shading. The reference that the fast frame is
// tested and measured against; it ignores the run's kernels.
void computeFrameStraight(SaverRun& run);
