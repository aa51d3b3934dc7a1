// The parts of the saver run that need no display: the set-up before the
// display opens, the computing steps of one frame, and the freeing of the
// run's memory. The saver and the headless renderer share them, so both
// compute the same frames.
#pragma once

#include <cstdint>

#include "sim/grid.h"

extern FrameBuffer* frameBuffer;

// Background, settings (with runBackground laid over them), picture, the reseed, tables and movers, fields and
// frame buffer, in the run's order. now stands for the calendar time in both
// seedings. False when memory could not be had; tear down all the same.
bool setUpSaverRun(const char* settingsDirectory, uint32_t now);

// Wave step, rain, movers, in cycle mode the cross-fade, and the shading.
void computeFrame();

// The same frame in whole passes of the plain loops, one after the other in
// the run's order, as it was computed before the kernels were fused: the
// reference that the fast frame is tested and measured against.
void computeFrameStraight();

// Fields, frame buffer and background, in that order; safe after a failed set-up.
void tearDownSaverRun();

// Rain, movers, light and cross-fade as a new process has them, for programs
// that make more than one run in one process (tests, benchmarks).
void resetRunState();
