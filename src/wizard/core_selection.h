#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "host/cpu_topology.h"
#include "wizard/core_map.h"
#include "wizard/core_param.h"

namespace zelvo::wizard {

// The logical CPU numbers a typed answer stands for, and the list text that
// quotes it back ("[3, 1, 3]").
struct CoreSelection {
  // The numbers as inclusive spans in typed order: a typed number is a span
  // of one, a range or prefix one span, whatever its length.
  std::vector<std::pair<long long, long long>> spans;
  // Part of the answer lies past the reading bound: a number too long to hold
  // (kept only in the list text) or a range cut short (shown as "...").
  bool beyond_bound = false;
  // The list text stops after kQuotedNumbersLimit numbers with "...".
  bool cut = false;
  std::string items;  // the list text without its brackets

  std::string list_text() const { return "[" + items + "]"; }
  bool empty() const { return spans.empty() && !beyond_bound; }
  // Every number, in typed order with its repeats.
  std::vector<long long> numbers() const;
};

// The highest CPU number any host can have (a Linux kernel_max is at most
// 8191; Windows counts at most 2048 logical processors). A typed
// "<99999999999" then costs 8192 numbers, not more.
inline constexpr long long kLargestCoreNumber = 8191;

// How many numbers a list text quotes before it ends with "...": enough for
// every CPU of the largest host, so that any answer a host could accept is
// quoted whole, while no answer costs more than this.
inline constexpr std::size_t kQuotedNumbersLimit = 8192;

// Reads a comma-separated list of numbers ("3"), ranges ("3-5") and prefixes
// ("<2" for 0, 1, 2); blanks around items are ignored, and so are empty
// items, items that are none of these and items whose bounds are not decimal
// digits. A range or prefix is read up to `bound` only: whatever lies beyond
// becomes "..." in the list text, so a typed 0-4000000000 costs no more than
// 0-{bound}.
CoreSelection parse_int_range(std::string_view int_range, long long bound = kLargestCoreNumber);

// Where prompt_core_param gets the topology; no value ends the run with
// status 1 (the source has said why).
using TopologySource = std::function<std::optional<host::CpuTopology>()>;

// Asks for one core parameter over a freshly drawn core map until the answer
// passes every check, adds the chosen CPUs to `reserved_cores` and returns
// them sorted without repeats, or no value when none was chosen. Logical CPU
// 0 is refused under `forbid_core_0` except for the forbidden cores.
std::optional<std::vector<int>> prompt_core_param(console::Console& console, const CoreParam& param,
                                                  ReservedCores& reserved_cores, bool multiple_cores,
                                                  bool forbid_core_0, const TopologySource& topology_source);

}  // namespace zelvo::wizard
