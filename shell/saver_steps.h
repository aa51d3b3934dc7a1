// The parts of the saver run that need no display: the set-up before the
// display opens, the computing steps of one frame, and the freeing of the
// run's memory. The saver and the headless renderer share them, so both
// compute the same frames.
#pragma once

#include <cstdint>

#include "settings/settings.h"
#include "sim/grid.h"

extern FrameBuffer* frameBuffer;

// Background, settings from the file's bytes (with runBackground laid over
// them), picture, the reseed, tables and movers, fields and frame buffer, in
// the run's order. now stands for the calendar time in both seedings. False
// when memory could not be had; tear down all the same.
bool setUpSaverRun(const SettingsFileBytes& settingsFile, uint32_t now);

// One frame, in the order it happens: the swap of the fields; rain and
// movers naming the frame's drops (and the light); in cycle mode the
// cross-fade; then one pass of the wave step, the drops and the shading with
// the chosen kernels.
void computeFrame();

// The same frame in whole passes of the plain loops, one after the other:
// step, drops, cross-fade, shading. The reference that the fast frame is
// tested and measured against.
void computeFrameStraight();

// Fields, frame buffer and background, in that order; safe after a failed set-up.
void tearDownSaverRun();

// Rain, movers, light and cross-fade as a new process has them, for programs
// that make more than one run in one process (tests, benchmarks).
void resetRunState();
