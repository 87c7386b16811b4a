#include "preview/line_changes.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>

namespace zelvo::preview {
namespace {

using Index = std::int64_t;

// Lines as numbers, equal lines sharing one, so that the search compares
// integers instead of texts.
struct NumberedLines {
  std::vector<std::uint32_t> before;
  std::vector<std::uint32_t> after;
  std::uint32_t distinct = 0;
};

NumberedLines number_lines(std::span<const std::string_view> before, std::span<const std::string_view> after) {
  NumberedLines numbered;
  // Not reserved for every line: texts worth a diff repeat most of theirs.
  std::unordered_map<std::string_view, std::uint32_t> numbers;
  auto number_of = [&](std::string_view line) {
    const auto [at, added] = numbers.try_emplace(line, numbered.distinct);
    if (added) ++numbered.distinct;
    return at->second;
  };
  numbered.before.reserve(before.size());
  for (const std::string_view line : before) numbered.before.push_back(number_of(line));
  numbered.after.reserve(after.size());
  for (const std::string_view line : after) numbered.after.push_back(number_of(line));
  return numbered;
}

// The lines of one side that the other side also has, as numbers, with
// where each stands in the whole side.
struct Matchable {
  std::vector<std::uint32_t> lines;
  std::vector<std::size_t> positions;
};

Matchable matchable_lines(const std::vector<std::uint32_t>& side, const std::vector<bool>& in_other) {
  Matchable kept;
  kept.lines.reserve(side.size());
  kept.positions.reserve(side.size());
  for (std::size_t i = 0; i < side.size(); ++i) {
    if (!in_other[side[i]]) continue;
    kept.lines.push_back(side[i]);
    kept.positions.push_back(i);
  }
  return kept;
}

// Where a stretch is split, and whether each half still needs a shortest
// search (false after a split chosen by the cost limit).
struct Split {
  Index x = 0;
  Index y = 0;
  bool low_minimal = true;
  bool high_minimal = true;
};

struct Stretch {
  Index x_begin, x_end, y_begin, y_end;
  bool minimal;
};

class Search {
 public:
  Search(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, std::size_t cost_limit)
      : a_(a),
        b_(b),
        offset_(static_cast<Index>(b.size()) + 1),
        // Left uninitialised: a search writes each diagonal before reading it.
        forward_(std::make_unique_for_overwrite<Index[]>(a.size() + b.size() + 3)),
        backward_(std::make_unique_for_overwrite<Index[]>(a.size() + b.size() + 3)),
        cost_limit_(static_cast<Index>(std::max<std::size_t>(cost_limit, 1))),
        removed_(a.size(), false),
        added_(b.size(), false) {}

  // Every stretch is split until it is all kept, all removed or all added.
  // A stack instead of recursion: the number of splits grows with the diff.
  void run() {
    std::vector<Stretch> pending{{0, static_cast<Index>(a_.size()), 0, static_cast<Index>(b_.size()), false}};
    while (!pending.empty()) {
      Stretch s = pending.back();
      pending.pop_back();
      while (s.x_begin < s.x_end && s.y_begin < s.y_end && at_a(s.x_begin) == at_b(s.y_begin)) {
        ++s.x_begin;
        ++s.y_begin;
      }
      while (s.x_begin < s.x_end && s.y_begin < s.y_end && at_a(s.x_end - 1) == at_b(s.y_end - 1)) {
        --s.x_end;
        --s.y_end;
      }
      if (s.x_begin == s.x_end) {
        for (Index y = s.y_begin; y < s.y_end; ++y) added_[static_cast<std::size_t>(y)] = true;
      } else if (s.y_begin == s.y_end) {
        for (Index x = s.x_begin; x < s.x_end; ++x) removed_[static_cast<std::size_t>(x)] = true;
      } else {
        const Split split = middle(s);
        pending.push_back({split.x, s.x_end, split.y, s.y_end, split.high_minimal});
        pending.push_back({s.x_begin, split.x, s.y_begin, split.y, split.low_minimal});
      }
    }
  }

  std::vector<bool>& removed() { return removed_; }
  std::vector<bool>& added() { return added_; }

 private:
  std::uint32_t at_a(Index x) const { return a_[static_cast<std::size_t>(x)]; }
  std::uint32_t at_b(Index y) const { return b_[static_cast<std::size_t>(y)]; }
  // The furthest x reached on diagonal k (x - y = k), from the start or the end.
  Index& fd(Index k) { return forward_[static_cast<std::size_t>(k + offset_)]; }
  Index& bd(Index k) { return backward_[static_cast<std::size_t>(k + offset_)]; }

  // The middle of a shortest path through a stretch whose ends differ,
  // searched from both ends at once round by round, or, past the cost
  // limit, the furthest point of either search.
  Split middle(const Stretch& s) {
    const Index min_k = s.x_begin - s.y_end;
    const Index max_k = s.x_end - s.y_begin;
    const Index forward_mid = s.x_begin - s.y_begin;
    const Index backward_mid = s.x_end - s.y_end;
    const bool odd = ((forward_mid - backward_mid) & 1) != 0;
    Index f_min = forward_mid, f_max = forward_mid, b_min = backward_mid, b_max = backward_mid;
    fd(forward_mid) = s.x_begin;
    bd(backward_mid) = s.x_end;
    for (Index round = 1;; ++round) {
      // One more diagonal on each side where the stretch allows it; the
      // new neighbours hold values no path would take.
      if (f_min > min_k) {
        fd(--f_min - 1) = -1;
      } else {
        ++f_min;
      }
      if (f_max < max_k) {
        fd(++f_max + 1) = -1;
      } else {
        --f_max;
      }
      for (Index k = f_max; k >= f_min; k -= 2) {
        const Index low = fd(k - 1);
        const Index high = fd(k + 1);
        Index x = low >= high ? low + 1 : high;
        Index y = x - k;
        while (x < s.x_end && y < s.y_end && at_a(x) == at_b(y)) {
          ++x;
          ++y;
        }
        fd(k) = x;
        if (odd && b_min <= k && k <= b_max && bd(k) <= x) return {x, y, true, true};
      }
      if (b_min > min_k) {
        bd(--b_min - 1) = std::numeric_limits<Index>::max();
      } else {
        ++b_min;
      }
      if (b_max < max_k) {
        bd(++b_max + 1) = std::numeric_limits<Index>::max();
      } else {
        --b_max;
      }
      for (Index k = b_max; k >= b_min; k -= 2) {
        const Index low = bd(k - 1);
        const Index high = bd(k + 1);
        Index x = low < high ? low : high - 1;
        Index y = x - k;
        while (s.x_begin < x && s.y_begin < y && at_a(x - 1) == at_b(y - 1)) {
          --x;
          --y;
        }
        bd(k) = x;
        if (!odd && f_min <= k && k <= f_max && x <= fd(k)) return {x, y, true, true};
      }
      if (!s.minimal && round >= cost_limit_) return furthest({f_min, f_max, b_min, b_max}, s);
    }
  }

  struct Diagonals {
    Index f_min, f_max, b_min, b_max;
  };

  // The point, within the stretch, that the forward or the backward search
  // has taken furthest from its own end; the half on that end's side was
  // searched to the end and stays minimal.
  Split furthest(const Diagonals& d, const Stretch& s) {
    Index forward_best = -1;
    Index forward_x = 0;
    for (Index k = d.f_max; k >= d.f_min; k -= 2) {
      Index x = std::min(fd(k), s.x_end);
      Index y = x - k;
      if (s.y_end < y) {
        x = s.y_end + k;
        y = s.y_end;
      }
      if (forward_best < x + y) {
        forward_best = x + y;
        forward_x = x;
      }
    }
    Index backward_best = std::numeric_limits<Index>::max();
    Index backward_x = 0;
    for (Index k = d.b_max; k >= d.b_min; k -= 2) {
      Index x = std::max(s.x_begin, bd(k));
      Index y = x - k;
      if (y < s.y_begin) {
        x = s.y_begin + k;
        y = s.y_begin;
      }
      if (x + y < backward_best) {
        backward_best = x + y;
        backward_x = x;
      }
    }
    if ((s.x_end + s.y_end) - backward_best < forward_best - (s.x_begin + s.y_begin)) {
      return {forward_x, forward_best - forward_x, true, false};
    }
    return {backward_x, backward_best - backward_x, false, true};
  }

  const std::vector<std::uint32_t>& a_;
  const std::vector<std::uint32_t>& b_;
  Index offset_;
  std::unique_ptr<Index[]> forward_;
  std::unique_ptr<Index[]> backward_;
  Index cost_limit_;
  std::vector<bool> removed_;
  std::vector<bool> added_;
};

}  // namespace

LineChanges find_line_changes(std::span<const std::string_view> before, std::span<const std::string_view> after,
                              std::size_t cost_limit) {
  const NumberedLines numbered = number_lines(before, after);
  std::vector<bool> in_before(numbered.distinct, false);
  std::vector<bool> in_after(numbered.distinct, false);
  for (const std::uint32_t line : numbered.before) in_before[line] = true;
  for (const std::uint32_t line : numbered.after) in_after[line] = true;

  const Matchable a = matchable_lines(numbered.before, in_after);
  const Matchable b = matchable_lines(numbered.after, in_before);
  LineChanges changes{std::vector<bool>(before.size(), true), std::vector<bool>(after.size(), true)};
  Search search(a.lines, b.lines, cost_limit);
  search.run();
  for (std::size_t i = 0; i < a.positions.size(); ++i) changes.removed[a.positions[i]] = search.removed()[i];
  for (std::size_t i = 0; i < b.positions.size(); ++i) changes.added[b.positions[i]] = search.added()[i];
  return changes;
}

}  // namespace zelvo::preview
