// Global operator new / delete that count bytes, for the allocation figures
// of the benchmarks and the allocation tests of the unit tests. Each block
// carries its requested size in a small header in front of it, so that a
// delete without a size subtracts what its new added on every system (no
// malloc_usable_size on Windows). The counters are atomic: tests that start
// threads may allocate while a probe is open on another thread.
#include "allocation_counter.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> g_allocated{0};
std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

// In front of every block: where malloc's block starts, and the size asked for.
struct Header {
  void* base;
  std::size_t size;
};
constexpr std::size_t kHeaderRoom = std::max(sizeof(Header), alignof(std::max_align_t));

Header* header_of(void* memory) { return static_cast<Header*>(memory) - 1; }

void* counted_allocation(std::size_t size, std::size_t alignment) {
  const std::size_t align = std::max(alignment, alignof(std::max_align_t));
  // malloc aligns to max_align_t: only a larger alignment needs room to move.
  const std::size_t slack = align > alignof(std::max_align_t) ? align : 0;
  if (size > SIZE_MAX - kHeaderRoom - slack) throw std::bad_alloc();
  void* base = std::malloc(size + kHeaderRoom + slack);
  if (base == nullptr) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(base) + kHeaderRoom;
  void* memory = reinterpret_cast<void*>((start + align - 1) / align * align);
  *header_of(memory) = Header{base, size};
  g_allocated += size;
  const std::size_t live = g_live += size;
  std::size_t peak = g_peak.load();
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
  return memory;
}

void counted_release(void* memory) noexcept {
  if (memory == nullptr) return;
  const Header header = *header_of(memory);
  g_live -= header.size;
  std::free(header.base);
}

void* counted_or_null(std::size_t size, std::size_t alignment) noexcept {
  try {
    return counted_allocation(size, alignment);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

namespace zelvo::bench {

AllocationProbe::AllocationProbe() : start_allocated_(g_allocated), start_live_(g_live) { g_peak = start_live_; }

AllocationFigures AllocationProbe::figures() const {
  const std::size_t peak = g_peak;
  return {g_allocated - start_allocated_, peak > start_live_ ? peak - start_live_ : 0};
}

}  // namespace zelvo::bench

void* operator new(std::size_t size) { return counted_allocation(size, 0); }
void* operator new[](std::size_t size) { return counted_allocation(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return counted_allocation(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return counted_allocation(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted_or_null(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted_or_null(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return counted_or_null(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return counted_or_null(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* memory) noexcept { counted_release(memory); }
void operator delete[](void* memory) noexcept { counted_release(memory); }
void operator delete(void* memory, std::size_t) noexcept { counted_release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { counted_release(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { counted_release(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { counted_release(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { counted_release(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { counted_release(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { counted_release(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { counted_release(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { counted_release(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { counted_release(memory); }
