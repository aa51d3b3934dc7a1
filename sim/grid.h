// Sizes and types shared by the simulation, the renderer and the shell.
// Every grid is 512 x 384, row-major, element y * 512 + x, row 0 at the top.
#pragma once

#include <cstdint>

constexpr int kWidth = 512;
constexpr int kHeight = 384;
constexpr int kCellCount = kWidth * kHeight;  // 196,608
constexpr int kFrameBytes = kCellCount * 4;   // 786,432

// A pixel read as a little-endian word 0xXXRRGGBB; the top byte is never read.
using Pixel = uint32_t;

// The grids start on a cache line, where the vector kernels' loads and
// stores are cheapest; they work on any address.

// Heights of the surface; 0 is at rest and drops are negative.
struct alignas(64) HeightField {
  int32_t cell[kCellCount];
};

struct alignas(64) FrameBuffer {
  Pixel pixel[kCellCount];
};

struct alignas(64) BackgroundImage {
  Pixel pixel[kCellCount];
};

// Where the point light stands, in field coordinates; written by the first
// mover every frame and read by the shader.
struct LightPosition {
  int32_t x;
  int32_t y;
};
