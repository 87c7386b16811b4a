#include "preview/unified_diff.h"

#include <algorithm>
#include <span>
#include <vector>

#include "preview/line_changes.h"

namespace zelvo::preview {
namespace {

using Lines = std::vector<std::string_view>;

// The lines of a text, each with its "\n" when it has one.
Lines split_lines(std::string_view text) {
  Lines lines;
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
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

// The edits of the whole texts: the common first and last lines kept
// without a search, the middle searched.
std::vector<Edit> edit_script(const Lines& before, const Lines& after, std::size_t cost_limit) {
  std::size_t head = 0;
  while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
  std::size_t tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
    ++tail;
  }
  const std::span<const std::string_view> removed(before.data() + head, before.size() - head - tail);
  const std::span<const std::string_view> added(after.data() + head, after.size() - head - tail);
  const LineChanges changes = find_line_changes(removed, added, cost_limit);

  std::vector<Edit> edits(head, Edit::kKeep);
  edits.reserve(before.size() + after.size());
  // Kept lines pair up in order; within a change removals come first.
  std::size_t x = 0;
  std::size_t y = 0;
  while (x < removed.size() || y < added.size()) {
    if (x < removed.size() && changes.removed[x]) {
      edits.push_back(Edit::kRemove);
      ++x;
    } else if (y < added.size() && changes.added[y]) {
      edits.push_back(Edit::kAdd);
      ++y;
    } else {
      edits.push_back(Edit::kKeep);
      ++x;
      ++y;
    }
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
      : before_(before), after_(after), edits_(edits) {}

  // Every hunk: changes closer than twice the context share one.
  void write(std::string& out) {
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

  // Moves the line numbers of both texts forward to the edit `to`; hunks
  // come in order, so the whole script is walked once.
  void advance_to(std::size_t to) {
    for (; at_ < to; ++at_) {
      if (edits_[at_] != Edit::kAdd) ++old_line_;
      if (edits_[at_] != Edit::kRemove) ++new_line_;
    }
  }

  void write_hunk(std::string& out, std::size_t start, std::size_t stop) {
    advance_to(start);
    std::size_t old_count = 0;
    std::size_t new_count = 0;
    for (std::size_t i = start; i < stop; ++i) {
      if (edits_[i] != Edit::kAdd) ++old_count;
      if (edits_[i] != Edit::kRemove) ++new_count;
    }
    out += "@@ -" + range_text(old_line_, old_count) + " +" + range_text(new_line_, new_count) + " @@\n";
    std::size_t old_line = old_line_;
    std::size_t new_line = new_line_;
    std::size_t i = start;
    while (i < stop) {
      if (edits_[i] == Edit::kKeep) {
        append_line(out, ' ', before_[old_line++]);
        ++new_line;
        ++i;
        continue;
      }
      // One change: its removed lines first, then its added ones.
      std::size_t run_end = i;
      while (run_end < stop && edits_[run_end] != Edit::kKeep) ++run_end;
      for (std::size_t j = i; j < run_end; ++j) {
        if (edits_[j] == Edit::kRemove) append_line(out, '-', before_[old_line++]);
      }
      for (std::size_t j = i; j < run_end; ++j) {
        if (edits_[j] == Edit::kAdd) append_line(out, '+', after_[new_line++]);
      }
      i = run_end;
    }
  }

  const Lines& before_;
  const Lines& after_;
  const std::vector<Edit>& edits_;
  std::size_t at_ = 0;        // the edit that old_line_ and new_line_ stand at
  std::size_t old_line_ = 0;
  std::size_t new_line_ = 0;
};

}  // namespace

std::string unified_diff(std::string_view before, std::string_view after, std::string_view before_label,
                         std::string_view after_label, std::size_t cost_limit) {
  if (before == after) return {};
  const Lines old_lines = split_lines(before);
  const Lines new_lines = split_lines(after);
  const std::vector<Edit> edits = edit_script(old_lines, new_lines, cost_limit);
  std::string out = "--- " + std::string(before_label) + "\n+++ " + std::string(after_label) + "\n";
  HunkWriter(old_lines, new_lines, edits).write(out);
  return out;
}

}  // namespace zelvo::preview
