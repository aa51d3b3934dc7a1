#include "ports/linux/wayland/wayland_presenter.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <climits>
#include <cstring>

#include "viewporter-client-protocol.h"

namespace {

void noteReleased(void* slot, wl_buffer*) { *static_cast<bool*>(slot) = false; }

const wl_buffer_listener kReleaseListener = {noteReleased};

// Damage in the buffer's pixels where the surface takes it (version 4);
// before that only in surface coordinates, so there the whole surface.
void damageBuffer(wl_surface* surface, uint32_t surfaceVersion, const ScreenRect& box) {
  if (surfaceVersion >= 4) {
    wl_surface_damage_buffer(surface, box.x, box.y, box.width, box.height);
  } else {
    wl_surface_damage(surface, 0, 0, INT32_MAX, INT32_MAX);
  }
}

}  // namespace

bool ShmBuffers::make(wl_shm* shm, int bufferCount, int width, int height) {
  free();
  if (bufferCount < 1 || bufferCount > kMaxBuffers || width < 1 || height < 1 || width > kMaxScaledSide ||
      height > kMaxScaledSide)
    return false;
  ptrdiff_t pitch = ptrdiff_t{width} * 4;
  size_t size = static_cast<size_t>(pitch) * static_cast<size_t>(height) * static_cast<size_t>(bufferCount);
  if (size > INT32_MAX) return false;  // what a pool can hold
  int fd = memfd_create("kelvo-frames", MFD_CLOEXEC);
  if (fd < 0) return false;
  void* mapped = MAP_FAILED;
  if (ftruncate(fd, static_cast<off_t>(size)) == 0)
    mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (mapped == MAP_FAILED) {
    ::close(fd);
    return false;
  }
  // A new file reads as zeros: every buffer starts black.
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size));
  ::close(fd);
  memory = mapped;
  bytes = size;
  stride = pitch;
  bufferWidth = width;
  bufferHeight = height;
  for (int i = 0; i < bufferCount; ++i) {
    auto offset = static_cast<int32_t>(pitch * height * i);
    slots[i].buffer =
        wl_shm_pool_create_buffer(pool, offset, width, height, static_cast<int32_t>(pitch), WL_SHM_FORMAT_XRGB8888);
    slots[i].held = false;
    wl_buffer_add_listener(slots[i].buffer, &kReleaseListener, &slots[i].held);
  }
  count = bufferCount;
  // The buffers keep the pool's memory; the pool itself is needed no more.
  wl_shm_pool_destroy(pool);
  return true;
}

void ShmBuffers::free() {
  for (int i = 0; i < count; ++i) wl_buffer_destroy(slots[i].buffer);
  count = 0;
  if (memory != nullptr) munmap(memory, bytes);
  memory = nullptr;
  bytes = 0;
}

int ShmBuffers::freeBuffer() const {
  for (int i = 0; i < count; ++i)
    if (!slots[i].held) return i;
  return -1;
}

uint8_t* ShmBuffers::pixels(int index) const { return static_cast<uint8_t*>(memory) + stride * bufferHeight * index; }

wl_buffer* ShmBuffers::attach(int index) {
  slots[index].held = true;
  return slots[index].buffer;
}

bool compositorScales(const WaylandDrawing& drawing) {
  return drawing.viewporter != nullptr && drawing.subcompositor != nullptr;
}

void WaylandPresenter::start(const WaylandDrawing& drawingToUse, wl_surface* surfaceToUse) {
  drawing = drawingToUse;
  surface = surfaceToUse;
  if (!compositorScales(drawing)) return;
  background = wp_viewporter_get_viewport(drawing.viewporter, surface);
  frameSurface = wl_compositor_create_surface(drawing.compositor);
  subsurface = wl_subcompositor_get_subsurface(drawing.subcompositor, frameSurface, surface);
  frameViewport = wp_viewporter_get_viewport(drawing.viewporter, frameSurface);
  // The pointer's events go to the toplevel, in its coordinates, wherever
  // it is; the frame's surface takes none.
  wl_region* nowhere = wl_compositor_create_region(drawing.compositor);
  wl_surface_set_input_region(frameSurface, nowhere);
  wl_region_destroy(nowhere);
}

bool WaylandPresenter::takeSize(int width, int height, int scale) {
  if (width < 1 || height < 1) return false;
  surfacePicture = fitFrame(width, height);
  wl_region* opaque = wl_compositor_create_region(drawing.compositor);
  wl_region_add(opaque, 0, 0, width, height);
  wl_surface_set_opaque_region(surface, opaque);
  wl_region_destroy(opaque);
  if (compositorScales(drawing)) {
    // Attached only once the surface is configured, as xdg-shell wants; it
    // is never written, so the compositor may hold it for good.
    wl_surface_attach(surface, drawing.blackPixel, 0, 0);
    wp_viewport_set_destination(background, width, height);
    damageBuffer(surface, drawing.compositorVersion, {0, 0, 1, 1});
    if (surfacePicture.width < 1 || surfacePicture.height < 1) return false;
    wl_subsurface_set_position(subsurface, surfacePicture.x, surfacePicture.y);
    wp_viewport_set_destination(frameViewport, surfacePicture.width, surfacePicture.height);
    // Cached with the subsurface until the toplevel's commit applies both.
    wl_surface_commit(frameSurface);
    return true;
  }
  // Buffers in the output's own pixels, where the compositor takes a
  // buffer scale.
  if (scale < 1 || drawing.compositorVersion < 3) scale = 1;
  if (static_cast<int64_t>(width) * scale > kMaxScaledSide || static_cast<int64_t>(height) * scale > kMaxScaledSide)
    scale = 1;
  int bufferWidth = width * scale, bufferHeight = height * scale;
  if (drawing.compositorVersion >= 3) wl_surface_set_buffer_scale(surface, scale);
  if (buffers.width() != bufferWidth || buffers.height() != bufferHeight) {
    buffers.free();
    scaled.layOut(0, 0);
    // Three: one on the screen, one on its way, one to draw into.
    if (!buffers.make(drawing.shm, 3, bufferWidth, bufferHeight)) return false;
    // Black at the new size until the first frame.
    wl_surface_attach(surface, buffers.attach(0), 0, 0);
    damageBuffer(surface, drawing.compositorVersion, {0, 0, bufferWidth, bufferHeight});
  }
  return scaled.layOut(bufferWidth, bufferHeight);
}

bool WaylandPresenter::attachFrame(const FrameBuffer& frame, wl_buffer* sharedFrame) {
  if (compositorScales(drawing)) {
    if (sharedFrame == nullptr) return false;
    wl_surface_attach(frameSurface, sharedFrame, 0, 0);
    damageBuffer(frameSurface, drawing.compositorVersion, {0, 0, kWidth, kHeight});
    wl_surface_commit(frameSurface);
    return true;
  }
  int index = buffers.freeBuffer();
  if (index < 0) return false;
  // The bars are black in every buffer: only the picture changes.
  ScreenRect changed = scaled.draw(frame, {buffers.pixels(index), buffers.pitch(), buffers.width(), buffers.height()});
  if (changed.width <= 0) return false;
  wl_surface_attach(surface, buffers.attach(index), 0, 0);
  damageBuffer(surface, drawing.compositorVersion, changed);
  return true;
}

void WaylandPresenter::stop() {
  if (frameViewport != nullptr) wp_viewport_destroy(frameViewport);
  if (subsurface != nullptr) wl_subsurface_destroy(subsurface);
  if (frameSurface != nullptr) wl_surface_destroy(frameSurface);
  if (background != nullptr) wp_viewport_destroy(background);
  frameViewport = nullptr;
  subsurface = nullptr;
  frameSurface = nullptr;
  background = nullptr;
  buffers.free();
  surface = nullptr;
}
