// How the frame reaches the surface of one output on Wayland. Where the
// compositor has wp_viewporter and subsurfaces, it scales: the toplevel's
// own surface holds one black pixel stretched over the output, which makes
// the bars, and a subsurface placed at the letterbox holds the 512 x 384
// frame, stretched to the picture's size; the frame's buffers are shared by
// every output, so that a step copies its frame once. Elsewhere the frame
// is scaled on the CPU (screen/frame_scaling.h) into buffers of the
// output's size whose bars were made black once. Buffers are made when the
// surface's size changes, never per frame, and one that the compositor
// still holds is never written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "screen/frame_scaling.h"
#include "screen/letterbox.h"
#include "sim/grid.h"

struct wl_buffer;
struct wl_compositor;
struct wl_shm;
struct wl_subcompositor;
struct wl_subsurface;
struct wl_surface;
struct wp_viewport;
struct wp_viewporter;

// Buffers of one size in one pool of shared memory, black when made, each
// held from its attach until the compositor releases it. Not to be moved:
// the release listeners point into it.
class ShmBuffers {
 public:
  static constexpr int kMaxBuffers = 4;

  ShmBuffers() = default;
  ~ShmBuffers() { free(); }
  ShmBuffers(const ShmBuffers&) = delete;
  ShmBuffers& operator=(const ShmBuffers&) = delete;

  // count buffers of width x height XRGB8888 pixels; false, with nothing
  // made, when the memory or the compositor's buffers cannot be had.
  bool make(wl_shm* shm, int count, int width, int height);
  void free();
  // A buffer that the compositor does not hold, -1 when it holds them all.
  int freeBuffer() const;
  uint8_t* pixels(int index) const;
  // The buffer, held from now until its release.
  wl_buffer* attach(int index);
  ptrdiff_t pitch() const { return stride; }
  int width() const { return bufferWidth; }
  int height() const { return bufferHeight; }

 private:
  struct Slot {
    wl_buffer* buffer;
    bool held;
  };
  Slot slots[kMaxBuffers] = {};
  int count = 0;
  void* memory = nullptr;
  size_t bytes = 0;
  ptrdiff_t stride = 0;
  int bufferWidth = 0, bufferHeight = 0;
};

// The globals a presenter draws with; viewporter or subcompositor null
// where the compositor lacks them.
struct WaylandDrawing {
  wl_compositor* compositor;
  uint32_t compositorVersion;
  wl_subcompositor* subcompositor;
  wp_viewporter* viewporter;
  wl_shm* shm;
  wl_buffer* blackPixel;  // 1 x 1, never written
};

bool compositorScales(const WaylandDrawing& drawing);

class WaylandPresenter {
 public:
  WaylandPresenter() = default;
  WaylandPresenter(const WaylandPresenter&) = delete;
  WaylandPresenter& operator=(const WaylandPresenter&) = delete;

  // For the toplevel's surface, before its first commit.
  void start(const WaylandDrawing& drawing, wl_surface* surface);
  // The surface's size as the compositor configured it, in surface
  // coordinates, and the output's scale. Lays the frame out (and where the
  // CPU scales makes the buffers) for the commit of the toplevel that
  // follows; false when it cannot draw there (no memory).
  bool takeSize(int width, int height, int scale);
  // The frame onto the surface, committed where it is a subsurface: the
  // shared buffer where the compositor scales, else the frame scaled into a
  // buffer of its own. False, with nothing attached, when every such buffer
  // is held. The toplevel's commit, which shows it, is the caller's.
  bool attachFrame(const FrameBuffer& frame, wl_buffer* sharedFrame);
  // The surface that the frame's commits go to.
  wl_surface* framesSurface() const { return frameSurface != nullptr ? frameSurface : surface; }
  // Where the frame stands in surface coordinates, which pointer events use.
  const ScreenRect& picture() const { return surfacePicture; }
  void stop();

 private:
  WaylandDrawing drawing = {};
  wl_surface* surface = nullptr;
  // Where the compositor scales.
  wp_viewport* background = nullptr;
  wl_surface* frameSurface = nullptr;
  wl_subsurface* subsurface = nullptr;
  wp_viewport* frameViewport = nullptr;
  // Where the CPU scales.
  ShmBuffers buffers;
  ScaledFrame scaled;  // into the buffers, in their pixels
  ScreenRect surfacePicture = {};
};
