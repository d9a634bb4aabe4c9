// Counts every allocation of this test binary, to show that stepping tweens allocates nothing per tween.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/world.h"
#include "tween/tweens.h"

namespace {
// Atomic because the replaced operators serve whichever thread allocates.
std::atomic<long> allocations{0};

// Counts the request, then takes the memory from the C heap. A size of 0 becomes 1, since
// malloc(0) may return null, which would read as a failure here. aligned_alloc gets its size
// rounded up to a multiple of the alignment: 100 bytes at alignment 64 become (100 + 63) / 64 * 64
// = 128.
void* Allocate(std::size_t size, std::size_t alignment) {
  ++allocations;
  size = size == 0 ? 1 : size;
  void* memory = alignment <= alignof(std::max_align_t)
                     ? std::malloc(size)
                     : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  if (!memory) throw std::bad_alloc();
  return memory;
}
}  // namespace

void* operator new(std::size_t size) {
  return Allocate(size, alignof(std::max_align_t));
}
void* operator new[](std::size_t size) {
  return Allocate(size, alignof(std::max_align_t));
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return Allocate(size, static_cast<std::size_t>(alignment));
}
// The nothrow forms must turn the exception into null: letting it leave a noexcept function would
// terminate the process.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size, alignof(std::max_align_t));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size, static_cast<std::size_t>(alignment));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept {
  return operator new(size, alignment, tag);
}
// free takes back memory from malloc and from aligned_alloc alike, so the delete forms need
// neither size nor alignment. They are replaced together with the new forms so that both sides use
// the same heap.
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}

namespace tween {
namespace {

// Allocations of one frame, once every kind of tween is running `copies` times over.
long AllocationsPerFrame(int copies) {
  engine::World world;
  // Sized once and never grown, because the tweens keep pointers to the elements.
  std::vector<float> values(static_cast<std::size_t>(copies));
  std::vector<std::string> texts(static_cast<std::size_t>(copies));
  int updates = 0;
  for (int i = 0; i < copies; ++i) {
    float* value = &values[static_cast<std::size_t>(i)];
    std::string* text = &texts[static_cast<std::size_t>(i)];
    // Lengths of 100 seconds keep the tweens running through the 41 frames, about one second, so
    // no ending falls into the measured frame.
    Tweens::To<float>([value] { return *value; }, [value](float v) { *value = v; }, 1, 100)
        .SetLoops(-1, LoopType::Yoyo)
        .OnUpdate([&updates] { ++updates; });
    Tweens::To([text] { return *text; }, [text](const std::string& shown) { *text = shown; },
               "a text that is written out", 100)
        .SetTextOptions(true, ScrambleMode::All);
    Tweens::DelayedCall(
        100, [] {}, true)
        .OnUpdate([&updates] { ++updates; });
    Sequence sequence = Tweens::CreateSequence();
    sequence.AppendInterval(0.5f)
        .Append(Tweens::Virtual(0, 1, 100, [value](float v) { *value = v; }))
        .AppendCallback([] {});
  }
  for (int i = 0; i < 40; ++i) world.Step(0.025f);  // every sequence is in its tween, every text has grown
  // The 40 frames before this take one second, past the half-second interval that opens each
  // sequence, so start-up allocations are not counted. Nothing but the step may stand between the
  // two readings of the counter.
  const long before = allocations.load();
  world.Step(0.025f);
  return allocations.load() - before;
}

// Comparing two sizes allows a fixed cost per frame but none that grows: a single allocation per
// copy would put the second count 990 above the first.
TEST(AllocationTest, SteppingAllocatesNothingPerTween) {
  const long few = AllocationsPerFrame(10);
  const long many = AllocationsPerFrame(1000);
  EXPECT_EQ(many, few);
}

}  // namespace
}  // namespace tween
