/*
 * Asks for logical CPUs and turns the typed answer into a checked, sorted list. An answer is read
 * into a CoreSelection, which keeps spans for the checks and list text for quoting it back;
 * refusal_of then names the first rule it breaks, and prompt_core_param asks again until none is
 * broken. Only accept changes the caller's reserved set, so a refused answer leaves no trace
 * there. Numbers stay as digit strings until they are known to fit, so input of any length can be
 * compared without overflow.
 */
#include "wizard/core_selection.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>

#include "text/blanks.h"
#include "console/console.h"
#include "console/exit_status.h"

namespace zelvo::wizard {
namespace {

using text::trim_blanks;

// A typed non-negative integer of any length, as its digits without leading zeros.
struct Decimal {
  // A view into the typed answer, which must outlive it.
  std::string_view digits;

  bool fits() const { return digits.size() <= 18; }  // within long long
  long long value() const {
    long long v = 0;
    for (const char c : digits) v = v * 10 + (c - '0');
    return v;
  }
  // The length is tested first because value() would overflow on longer digits.
  bool above(long long bound) const { return !fits() || value() > bound; }
  friend bool operator<(const Decimal& a, const Decimal& b) {
    // Without leading zeros the longer number is the larger, and equal lengths compare digit by
    // digit: 9 is below 10, and 19 below 20.
    return a.digits.size() != b.digits.size() ? a.digits.size() < b.digits.size() : a.digits < b.digits;
  }
};

std::optional<Decimal> read_decimal(std::string_view text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const auto first = text.find_first_not_of('0');
  // "007" becomes "7"; "000" has no other digit, so its last zero is kept.
  return Decimal{first == std::string_view::npos ? text.substr(text.size() - 1) : text.substr(first)};
}

// Grows a selection and its list text together.
class SelectionBuilder {
 public:
  void number(long long value) {
    selection_.spans.emplace_back(value, value);
    quote(value);
  }
  // The numbers from `first` to `last`, both within the reading bound.
  void range(long long first, long long last) {
    selection_.spans.emplace_back(first, last);
    // The span is stored whole even when the text stops early, so the checks still see numbers
    // that are not quoted.
    for (long long n = first; n <= last && !selection_.cut; ++n) quote(n);
  }
  // A number too long to hold: only its text is kept.
  void long_number(std::string_view sign, std::string_view digits) {
    // No span is stored, so this flag is what makes refusal_of turn the answer down and keeps it
    // from counting as empty.
    selection_.beyond_bound = true;
    if (!room()) return;
    ++quoted_;
    // Called even for an empty sign, as item also writes the comma before the number.
    item(sign);
    selection_.items += digits;
  }
  void cut() {
    selection_.beyond_bound = true;
    if (!selection_.cut) item("...");
  }
  void decimal(const Decimal& d) {
    if (d.fits()) {
      number(d.value());
    } else {
      long_number("", d.digits);
    }
  }
  CoreSelection take() { return std::move(selection_); }

 private:
  // Whether the list text may take one more number; past the limit it ends
  // with "..." once.
  bool room() {
    if (selection_.cut) return false;
    // Single numbers and those from ranges share this count, so a long list of small ranges is
    // limited too.
    if (quoted_ < kQuotedNumbersLimit) return true;
    item("...");
    selection_.cut = true;
    return false;
  }
  void quote(long long value) {
    if (!room()) return;
    ++quoted_;
    // A long long needs at most 20 characters with its sign, so to_chars cannot run out of room.
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
    item(std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)));
  }
  void item(std::string_view text) {
    if (!selection_.items.empty()) selection_.items += ", ";
    selection_.items += text;
  }
  CoreSelection selection_;
  std::size_t quoted_ = 0;
};

// Cuts a range at the bound. With a bound of 8191, 8190-9000 gives the span 8190 to 8191 and then
// "...", while 9000-9005 gives 9000 and "...", both marked as beyond the bound. A reversed range
// such as 5-3 adds nothing.
void add_range(SelectionBuilder& out, const Decimal& start, const Decimal& end, long long bound) {
  if (end < start) return;
  if (start.above(bound)) {
    out.decimal(start);
    if (start < end) out.cut();
    return;
  }
  out.range(start.value(), end.above(bound) ? bound : end.value());
  if (end.above(bound)) out.cut();
}

void add_item(SelectionBuilder& out, std::string_view item, long long bound) {
  if (item.empty()) return;
  if (const auto number = read_decimal(item)) {
    out.decimal(*number);
    return;
  }
  if (item.front() == '<') {
    const auto end = read_decimal(text::trim_blanks(item.substr(1)));
    if (end) add_range(out, Decimal{"0"}, *end, bound);
    return;
  }
  const auto dash = item.find('-');
  if (dash == std::string_view::npos) return;
  const std::string_view after = item.substr(dash + 1);
  const auto start = read_decimal(text::trim_blanks(item.substr(0, dash)));
  // The end stops at a second dash, so "3-5-9" reads as 3 to 5. "-3" has an empty start and is
  // dropped.
  const auto end = read_decimal(text::trim_blanks(after.substr(0, after.find('-'))));
  if (start && end) add_range(out, *start, *end, bound);
}

// One decimal integer with blanks around it and an optional sign.
std::optional<CoreSelection> read_single_core(std::string_view answer) {
  std::string_view text = text::trim_blanks(answer);
  std::string_view sign;
  // The sign must touch the digits: "-5" reads as -5 and is later refused as out of range, while
  // "- 5" is not a number. A plus is dropped from the quoted text.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    if (text.front() == '-') sign = "-";
    text.remove_prefix(1);
  }
  const auto number = read_decimal(text);
  if (!number) return std::nullopt;
  SelectionBuilder out;
  if (!number->fits()) {
    out.long_number(sign, number->digits);
  } else {
    out.number(sign.empty() ? number->value() : -number->value());
  }
  return out.take();
}

struct Offer {
  // Used only in the texts shown; refusal_of decides separately whether 0 may be taken.
  long long first;    // F
  long long logical;  // L
  std::string range_text() const {
    return "(from " + std::to_string(first) + " to " + std::to_string(logical - 1) + ")";
  }
};

// No value means the single-number reader found no number and has already said so. A list answer
// always gives a selection, possibly an empty one, because unreadable items are skipped.
std::optional<CoreSelection> ask_selection(console::Console& console, bool multiple_cores, const Offer& offer) {
  if (multiple_cores) {
    console.line("Please enter logical cores ID(s) " + offer.range_text());
    const std::string answer =
        console.ask("You can select multiple logical cores in a comma-separated list of ids or ranges: ");
    return parse_int_range(answer);
  }
  const std::string answer = console.ask("Please enter a logical core ID " + offer.range_text() + " : ");
  std::optional<CoreSelection> selection = read_single_core(answer);
  if (!selection) console::print_error(console, "Invalid input \"" + answer + "\": please only enter numbers");
  return selection;
}

bool any_span(const CoreSelection& selection, const std::function<bool(long long, long long)>& test) {
  return std::any_of(selection.spans.begin(), selection.spans.end(),
                     [&](const auto& span) { return test(span.first, span.second); });
}

// Why the selection cannot be taken, or no value when it can.
std::optional<std::string> refusal_of(const CoreSelection& selection, const CoreParam& param,
                                      const ReservedCores& reserved_cores, bool forbid_core_0, const Offer& offer) {
  if (param.required && selection.empty()) return "please select at least 1 core";
  // This test has to come before the ones below: they rely on spans without negative numbers and
  // on values that fit an int.
  if (selection.beyond_bound ||
      any_span(selection, [&](long long first, long long last) { return first < 0 || last >= offer.logical; })) {
    return "select logical core IDs from " + std::to_string(offer.first) + " to " + std::to_string(offer.logical - 1);
  }
  if (forbid_core_0 && !param.core_0_allowed() &&
      any_span(selection, [](long long first, long long) { return first == 0; })) {
    return "you cannot select logical core ID 0";
  }
  // Every span lies within the host's CPUs here.
  if (any_span(selection, [&](long long first, long long last) {
        // The smallest reserved CPU not below the span's start decides. With 2 and 9 reserved, 3-8
        // finds 9 and passes, while 3-9 finds 9 and is refused.
        const auto reserved = reserved_cores.lower_bound(static_cast<int>(first));
        return reserved != reserved_cores.end() && *reserved <= last;
      })) {
    return "you cannot select already reserved logical core IDs";
  }
  return std::nullopt;
}

std::string list_text(const std::vector<int>& cores) {
  std::string text = "[";
  for (std::size_t i = 0; i < cores.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(cores[i]);
  }
  return text + "]";
}

// The chosen CPUs once, ascending. The spans are merged first, so however
// often a range was typed, each CPU costs one step.
std::vector<int> distinct_cores(const CoreSelection& selection) {
  std::vector<std::pair<long long, long long>> spans = selection.spans;
  std::sort(spans.begin(), spans.end());
  std::vector<int> cores;
  // For "3-5, 4, 1" the sorted spans are 1, 3-5 and 4. This moves to 2 and then 6, so the 4 adds
  // nothing and the result is 1, 3, 4, 5.
  long long next = std::numeric_limits<long long>::min();  // the lowest number not yet taken
  for (const auto& [first, last] : spans) {
    for (long long n = std::max(first, next); n <= last; ++n) cores.push_back(static_cast<int>(n));
    // The larger value is kept because a span lying inside an earlier one would otherwise move the
    // mark back and let later spans repeat numbers.
    next = std::max(next, last + 1);
  }
  return cores;
}

std::vector<int> accept(console::Console& console, const CoreSelection& selection, ReservedCores& reserved_cores) {
  std::vector<int> cores = distinct_cores(selection);
  console.line("You have selected " + std::to_string(cores.size()) + " logical core" + (cores.size() > 1 ? "s" : "") +
               ": " + list_text(cores));
  reserved_cores.insert(cores.begin(), cores.end());
  return cores;
}

// Past these checks the map has a first entry with at least one CPU, which prompt_core_param needs
// to read its thread count and to offer a range that is not empty.
host::CpuTopology topology_to_offer(console::Console& console, const TopologySource& topology_source) {
  std::optional<host::CpuTopology> topology = topology_source();
  if (!topology) throw FatalExit{kExitFailure};
  if (topology->core_map.empty() || topology->core_map.front().second.empty()) {
    console::print_error(console, "No logical CPU found on this host");
    throw FatalExit{kExitFailure};
  }
  return std::move(*topology);
}

}  // namespace

std::vector<long long> CoreSelection::numbers() const {
  std::vector<long long> all;
  for (const auto& [first, last] : spans) {
    for (long long n = first; n <= last; ++n) all.push_back(n);
  }
  return all;
}

CoreSelection parse_int_range(std::string_view int_range, long long bound) {
  SelectionBuilder out;
  while (true) {
    const auto comma = int_range.find(',');
    // Without a comma the count is npos and substr takes the whole rest, so the last item is read
    // before the loop ends.
    add_item(out, text::trim_blanks(int_range.substr(0, comma)), bound);
    if (comma == std::string_view::npos) break;
    int_range.remove_prefix(comma + 1);
  }
  return out.take();
}

std::optional<std::vector<int>> prompt_core_param(console::Console& console, const CoreParam& param,
                                                  ReservedCores& reserved_cores, bool multiple_cores,
                                                  bool forbid_core_0, const TopologySource& topology_source) {
  const host::CpuTopology topology = topology_to_offer(console, topology_source);
  disp_cpu_topology(console, topology, reserved_cores);
  // The thread count of the first core stands for every core.
  const auto threads = static_cast<long long>(topology.core_map.front().second.size());
  // Four map entries with two threads on the first give 8 logical CPUs, offered as 0 to 7, or as 1
  // to 7 when core 0 is forbidden.
  const Offer offer{forbid_core_0 ? 1 : 0, static_cast<long long>(topology.core_map.size()) * threads};
  for (;;) {
    const std::optional<CoreSelection> selection = ask_selection(console, multiple_cores, offer);
    if (!selection) continue;
    if (const auto refusal = refusal_of(*selection, param, reserved_cores, forbid_core_0, offer)) {
      console::print_error(console, "Invalid input \"" + selection->list_text() + "\": " + *refusal);
      continue;
    }
    std::vector<int> cores = accept(console, *selection, reserved_cores);
    // Reached only for a parameter that is not required, as refusal_of turns down an empty answer
    // otherwise.
    if (cores.empty()) return std::nullopt;
    return cores;
  }
}

}  // namespace zelvo::wizard
