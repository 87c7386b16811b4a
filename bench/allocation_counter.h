#pragma once

#include <cstddef>

namespace zelvo::bench {

// What operator new handed out while a probe was open: every byte asked for,
// and the most bytes alive at one moment beyond those alive at the start
// (sizes as requested, without the allocator's own rounding).
struct AllocationFigures {
  std::size_t allocated_bytes = 0;
  std::size_t peak_live_bytes = 0;
};

// Counts the allocations made between its construction and figures(). The
// benchmark and unit-test binaries link allocation_counter.cpp, which
// replaces the global operator new and delete to feed it; only one probe is
// open at a time, and what other threads allocate meanwhile counts too.
class AllocationProbe {
 public:
  AllocationProbe();
  AllocationFigures figures() const;

 private:
  std::size_t start_allocated_;
  std::size_t start_live_;
};

}  // namespace zelvo::bench
