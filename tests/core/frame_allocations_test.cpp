// Nothing is allocated inside the frame loop: every form of operator new is
// replaced here and counted while frames are computed. A test program of its
// own, since the replacement holds for the whole program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "frame/frame_kernels.h"
#include "run/saver_run.h"

namespace {

std::atomic<long> allocations{0};

void* allocate(std::size_t size) {
  ++allocations;
  return std::malloc(size == 0 ? 1 : size);
}

// Over-allocates and keeps the block's own address just before the aligned one.
void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  ++allocations;
  auto align = static_cast<std::size_t>(alignment);
  void* block = std::malloc(size + align + sizeof(void*));
  if (block == nullptr) return nullptr;
  auto aligned = (reinterpret_cast<std::uintptr_t>(block) + sizeof(void*) + align - 1) & ~(align - 1);
  reinterpret_cast<void**>(aligned)[-1] = block;
  return reinterpret_cast<void*>(aligned);
}

// Out of line, so that the compiler does not take free after operator new
// for a mismatch.
[[gnu::noinline]] void release(void* p) { std::free(p); }

void releaseAligned(void* p) {
  if (p != nullptr) release(static_cast<void**>(p)[-1]);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  if (void* p = allocateAligned(size, alignment)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  if (void* p = allocateAligned(size, alignment)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocateAligned(size, alignment);
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { releaseAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { releaseAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { releaseAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { releaseAligned(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { releaseAligned(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { releaseAligned(p); }

namespace {

class FrameAllocations : public testing::TestWithParam<SaverSettings> {
 protected:
  // Frames of a fresh run with the given kernels and a downpour, so that the
  // held drops of rain and movers fall every frame; returns what they allocated.
  static long allocationsOver(int frames, const FrameKernels& kernels) {
    SaverRun run = setUpSaverRun(31337, GetParam(), RunPictures{}, nullptr, kernels).value();
    run.rain = {0, 4};
    long before = allocations;
    for (int i = 0; i < frames; ++i) computeFrame(run);
    return allocations - before;
  }
};

TEST_P(FrameAllocations, NoneInsideTheFrameLoop) {
  // The counter counts: set-up allocates the background, fields and frame.
  long before = allocations;
  ASSERT_TRUE(setUpSaverRun(1, GetParam(), RunPictures{}, nullptr, plainFrameKernels()));
  ASSERT_GE(allocations - before, 4);

  FrameKernels chosen = chooseFrameKernels();
  EXPECT_EQ(allocationsOver(1000, chosen), 0) << chosen.name;
  for (const FrameKernels& kernels : availableFrameKernels())
    EXPECT_EQ(allocationsOver(50, kernels), 0) << kernels.name;
}

INSTANTIATE_TEST_SUITE_P(BothModes, FrameAllocations, testing::Values(SaverSettings{1, 0}, SaverSettings{2, 0}),
                         [](const testing::TestParamInfo<SaverSettings>& info) {
                           return info.param.displayMode == 2 ? std::string("Cycle") : std::string("SinglePicture");
                         });

}  // namespace
