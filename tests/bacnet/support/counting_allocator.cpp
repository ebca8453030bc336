/*
 * Gives tests memory whose edges are watched. The allocator's Alloc and Free are installed as a
 * static ops table by its constructor. Each malloc'd block is wrapped in a size word and two guard
 * runs, and the allocator counts grants, frees and live blocks. It clears guards_intact for good
 * once any freed block shows a changed guard byte. GuardedBuffer fills a vector with the guard
 * byte and hands out a window inside it, and guardsIntact later rescans the bytes around that
 * window.
 */
#include "tests/bacnet/support/counting_allocator.h"

#include <cstdlib>
#include <cstring>

namespace {

// Block layout: size word, guard, the block, guard.
constexpr uint32_t kHead = 8 + kGuard;

void* Alloc(VelmoraAllocator* self, uint32_t size) {
  auto* a = reinterpret_cast<CountingAllocator*>(self);
  // A grant of 0 refuses. A negative grant is never decremented below, so -1 grants without limit.
  if (a->refuse || a->grant == 0) return nullptr;
  if (a->grant > 0) --a->grant;
  auto* raw = static_cast<uint8_t*>(std::malloc(kHead + size + kGuard));
  // Only the first four of the eight size-word bytes are written. Free reads back the same four
  // bytes to find the tail guard.
  std::memcpy(raw, &size, sizeof size);
  std::memset(raw + 8, kGuardByte, kGuard);
  std::memset(raw + kHead + size, kGuardByte, kGuard);
  a->sizes.push_back(size);
  ++a->live;
  return raw + kHead;
}

bool Intact(const uint8_t* p, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i)
    if (p[i] != kGuardByte) return false;
  return true;
}

void Free(VelmoraAllocator* self, void* block) {
  auto* a = reinterpret_cast<CountingAllocator*>(self);
  auto* raw = static_cast<uint8_t*>(block) - kHead;
  uint32_t size;
  std::memcpy(&size, raw, sizeof size);
  // The result is sticky: one damaged block keeps guards_intact false for the rest of the
  // allocator's life.
  a->guards_intact =
      a->guards_intact && Intact(raw + 8, kGuard) && Intact(raw + kHead + size, kGuard);
  ++a->frees;
  --a->live;
  std::free(raw);
}

constexpr VelmoraAllocatorOps kOps = {Alloc, Free};

}  // namespace

CountingAllocator::CountingAllocator() { base.ops = &kOps; }
CountingAllocator::~CountingAllocator() = default;

GuardedBuffer::GuardedBuffer(uint32_t size) : n(size), storage(size + 2 * kGuard + 8, kGuardByte) {
  // std::vector storage is suitably aligned for any scalar; kGuard keeps it.
  static_assert(kGuard % 8 == 0);
}

GuardedBuffer::GuardedBuffer(uint32_t size, uint32_t endOffset) : GuardedBuffer(size) {
  // Places data() so that its end lies endOffset past a multiple of 8 from the storage start. For
  // example, size 5 and endOffset 3 give shift (3+8-5)%8 = 6, so data starts at 22 and ends at 27
  // = 24+3.
  shift = (endOffset + 8 - size % 8) % 8;
}

bool GuardedBuffer::guardsIntact() const {
  const uint32_t head = kGuard + shift;
  // The tail run is kGuard+8-shift bytes, so for any shift from 0 to 7 the two runs and n together
  // cover the whole storage.
  return Intact(storage.data(), head) && Intact(storage.data() + head + n, kGuard + 8 - shift);
}
