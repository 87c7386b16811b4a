#include "app/unified_diff.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace zelvo::app {
namespace {

using Lines = std::vector<std::string_view>;

// The lines of a text, each with its "\n" when it has one.
Lines split_lines(std::string_view text) {
  Lines lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t newline = text.find('\n', start);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

enum class Edit : unsigned char { kKeep, kRemove, kAdd };

// A shortest edit script from `a` to `b` (Myers' greedy search, keeping the
// furthest points of each round to walk back along), or no value once the
// search has cost `work_limit` steps. The points kept are counted as steps
// too, so the memory stays within the same bound.
std::optional<std::vector<Edit>> shortest_edits(const Lines& a, const Lines& b, std::size_t work_limit) {
  const auto n = static_cast<std::int64_t>(a.size());
  const auto m = static_cast<std::int64_t>(b.size());
  // Round d reaches the diagonals -d - 1 to d + 1, and d is at most the
  // texts' length and at most the work limit (rounds 0 to d - 1 cost at
  // least d steps).
  const std::int64_t offset =
      static_cast<std::int64_t>(std::min<std::size_t>(static_cast<std::size_t>(n + m), work_limit)) + 1;
  std::vector<std::int64_t> furthest(static_cast<std::size_t>(2 * offset + 1), 0);
  auto at = [&](std::int64_t k) -> std::int64_t& { return furthest[static_cast<std::size_t>(k + offset)]; };
  std::vector<std::vector<std::int64_t>> rounds;  // round d: the furthest x of k = -d, -d + 2, ..., d
  std::size_t work = 0;

  std::int64_t final_round = -1;
  for (std::int64_t d = 0; final_round < 0; ++d) {
    for (std::int64_t k = -d; k <= d && final_round < 0; k += 2) {
      const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
      std::int64_t x = down ? at(k + 1) : at(k - 1) + 1;
      std::int64_t y = x - k;
      while (x < n && y < m && a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(y)]) {
        ++x;
        ++y;
        ++work;
      }
      at(k) = x;
      ++work;
      if (x >= n && y >= m) final_round = d;
    }
    if (final_round >= 0) break;
    if (work > work_limit) return std::nullopt;
    std::vector<std::int64_t> round;
    round.reserve(static_cast<std::size_t>(d + 1));
    for (std::int64_t k = -d; k <= d; k += 2) round.push_back(at(k));
    rounds.push_back(std::move(round));
  }

  // Walk back from the end: each round took one step right (a removal) or
  // down (an addition), followed by a run of equal lines.
  std::vector<Edit> edits;
  std::int64_t x = n;
  std::int64_t y = m;
  for (std::int64_t d = final_round; d > 0; --d) {
    const std::vector<std::int64_t>& previous = rounds[static_cast<std::size_t>(d - 1)];
    auto previous_at = [&](std::int64_t k) { return previous[static_cast<std::size_t>((k + d - 1) / 2)]; };
    const std::int64_t k = x - y;
    const bool down = k == -d || (k != d && previous_at(k - 1) < previous_at(k + 1));
    const std::int64_t previous_k = down ? k + 1 : k - 1;
    const std::int64_t previous_x = previous_at(previous_k);
    const std::int64_t step_x = down ? previous_x : previous_x + 1;
    for (; x > step_x; --x, --y) edits.push_back(Edit::kKeep);
    edits.push_back(down ? Edit::kAdd : Edit::kRemove);
    x = previous_x;
    y = previous_x - previous_k;
  }
  for (; x > 0; --x) edits.push_back(Edit::kKeep);
  std::reverse(edits.begin(), edits.end());
  return edits;
}

// The edits of the whole texts: the common first and last lines kept, the
// middle searched, or replaced whole when the search costs too much.
std::vector<Edit> edit_script(const Lines& before, const Lines& after, std::size_t work_limit) {
  std::size_t head = 0;
  while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
  std::size_t tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
    ++tail;
  }
  const Lines removed(before.begin() + static_cast<std::ptrdiff_t>(head),
                      before.end() - static_cast<std::ptrdiff_t>(tail));
  const Lines added(after.begin() + static_cast<std::ptrdiff_t>(head), after.end() - static_cast<std::ptrdiff_t>(tail));

  std::vector<Edit> edits(head, Edit::kKeep);
  if (const auto middle = shortest_edits(removed, added, work_limit)) {
    edits.insert(edits.end(), middle->begin(), middle->end());
  } else {
    edits.insert(edits.end(), removed.size(), Edit::kRemove);
    edits.insert(edits.end(), added.size(), Edit::kAdd);
  }
  edits.insert(edits.end(), tail, Edit::kKeep);
  return edits;
}

// "l,n" of a hunk header: a single line is "l", an empty range names the
// line before it.
std::string range_text(std::size_t first, std::size_t count) {
  if (count == 1) return std::to_string(first + 1);
  return std::to_string(count == 0 ? first : first + 1) + "," + std::to_string(count);
}

void append_line(std::string& out, char mark, std::string_view line) {
  out += mark;
  out += line;
  if (!line.ends_with('\n')) out += "\n\\ No newline at end of file\n";
}

class HunkWriter {
 public:
  HunkWriter(const Lines& before, const Lines& after, const std::vector<Edit>& edits)
      : before_(before), after_(after), edits_(edits) {
    // Where each edit stands in either text.
    std::size_t old_line = 0;
    std::size_t new_line = 0;
    for (const Edit edit : edits_) {
      old_at_.push_back(old_line);
      new_at_.push_back(new_line);
      if (edit != Edit::kAdd) ++old_line;
      if (edit != Edit::kRemove) ++new_line;
    }
  }

  // Every hunk: changes closer than twice the context share one.
  void write(std::string& out) const {
    std::size_t position = 0;
    for (;;) {
      const std::size_t first_change = next_change(position);
      if (first_change == edits_.size()) return;
      std::size_t end = first_change;
      for (;;) {
        while (end < edits_.size() && edits_[end] != Edit::kKeep) ++end;
        const std::size_t next = next_change(end);
        if (next == edits_.size() || next - end > 2 * kDiffContextLines) break;
        end = next;
      }
      const std::size_t start = first_change - std::min(first_change - position, kDiffContextLines);
      const std::size_t stop = std::min(edits_.size(), end + kDiffContextLines);
      write_hunk(out, start, stop);
      position = stop;
    }
  }

 private:
  std::size_t next_change(std::size_t from) const {
    while (from < edits_.size() && edits_[from] == Edit::kKeep) ++from;
    return from;
  }

  void write_hunk(std::string& out, std::size_t start, std::size_t stop) const {
    std::size_t old_count = 0;
    std::size_t new_count = 0;
    for (std::size_t i = start; i < stop; ++i) {
      if (edits_[i] != Edit::kAdd) ++old_count;
      if (edits_[i] != Edit::kRemove) ++new_count;
    }
    out += "@@ -" + range_text(old_at_[start], old_count) + " +" + range_text(new_at_[start], new_count) + " @@\n";
    std::size_t i = start;
    while (i < stop) {
      if (edits_[i] == Edit::kKeep) {
        append_line(out, ' ', before_[old_at_[i]]);
        ++i;
        continue;
      }
      // One change: its removed lines first, then its added ones.
      std::size_t run_end = i;
      while (run_end < stop && edits_[run_end] != Edit::kKeep) ++run_end;
      for (std::size_t j = i; j < run_end; ++j) {
        if (edits_[j] == Edit::kRemove) append_line(out, '-', before_[old_at_[j]]);
      }
      for (std::size_t j = i; j < run_end; ++j) {
        if (edits_[j] == Edit::kAdd) append_line(out, '+', after_[new_at_[j]]);
      }
      i = run_end;
    }
  }

  const Lines& before_;
  const Lines& after_;
  const std::vector<Edit>& edits_;
  std::vector<std::size_t> old_at_;
  std::vector<std::size_t> new_at_;
};

}  // namespace

std::string unified_diff(std::string_view before, std::string_view after, std::string_view before_label,
                         std::string_view after_label, std::size_t work_limit) {
  if (before == after) return {};
  const Lines old_lines = split_lines(before);
  const Lines new_lines = split_lines(after);
  const std::vector<Edit> edits = edit_script(old_lines, new_lines, work_limit);
  std::string out = "--- " + std::string(before_label) + "\n+++ " + std::string(after_label) + "\n";
  HunkWriter(old_lines, new_lines, edits).write(out);
  return out;
}

}  // namespace zelvo::app
