#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace zelvo::preview {

// Which lines a diff from `before` to `after` removes and which it adds;
// the lines marked in neither side are kept, and they pair up in order.
struct LineChanges {
  std::vector<bool> removed;  // one per line of `before`
  std::vector<bool> added;    // one per line of `after`
};

// The changes between two sequences of lines, compared whole. The search
// is Myers' divide and conquer: each stretch is split at the middle of a
// shortest edit path found from both ends. A stretch whose search passes
// `cost_limit` rounds is split at the furthest point either end reached
// instead, so the cost stays near (lines x cost_limit) while the diff stays
// close to the shortest, as GNU diff does without --minimal. Lines that
// occur in only one of the texts are marked first and left out of the
// search: no path can keep them.
LineChanges find_line_changes(std::span<const std::string_view> before, std::span<const std::string_view> after,
                              std::size_t cost_limit);

}  // namespace zelvo::preview
