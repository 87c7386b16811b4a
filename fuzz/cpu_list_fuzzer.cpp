// Reads arbitrary bytes as the operator's answers to the core questions.
// The first byte picks the question's kind, the second the bound of the list
// reader; the first line of the rest is read as a core list, then the whole
// rest answers core questions over a fixed two-socket topology, one after
// another as the wizard asks them, until the answers run out.
//
// What an accepted answer gives must hold whatever was typed: CPUs of the
// host only, sorted, each once, none reserved before, CPU 0 only where it may
// be chosen. A list without a cut quotes back to itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "console/byte_source.h"
#include "console/console.h"
#include "console/exit_status.h"
#include "host/cpu_topology.h"
#include "wizard/core_selection.h"

namespace {

using zelvo::wizard::CoreParam;
using zelvo::config::Key;

constexpr int kHostCpus = 8;

zelvo::host::CpuTopology two_sockets() {
  zelvo::host::CpuTopology topology;
  topology.sockets = {"0", "1"};
  const int first_threads[] = {0, 1, 2, 3};
  for (const int cpu : first_threads) {
    const zelvo::host::CoreKey key{cpu < 2 ? "0" : "1", cpu % 2};
    zelvo::host::add_logical_cpu(topology, key, cpu);
    zelvo::host::add_logical_cpu(topology, key, cpu + 4);
  }
  return topology;
}

void check_list(std::string_view line, long long bound) {
  const zelvo::wizard::CoreSelection selection = zelvo::wizard::parse_int_range(line, bound);
  if (selection.beyond_bound || selection.cut) return;
  const zelvo::wizard::CoreSelection quoted = zelvo::wizard::parse_int_range(selection.items, bound);
  if (quoted.numbers() != selection.numbers() || quoted.items != selection.items) std::abort();
}

void check_answer(const std::vector<int>& cores, const zelvo::wizard::ReservedCores& before,
                  const zelvo::wizard::ReservedCores& after, const CoreParam& param, bool forbid_core_0) {
  if (cores.empty() || !std::is_sorted(cores.begin(), cores.end()) ||
      std::adjacent_find(cores.begin(), cores.end()) != cores.end()) {
    std::abort();
  }
  for (const int cpu : cores) {
    if (cpu < 0 || cpu >= kHostCpus || before.count(cpu) != 0 || after.count(cpu) == 0) std::abort();
    if (cpu == 0 && forbid_core_0 && !param.core_0_allowed()) std::abort();
  }
  if (after.size() != before.size() + cores.size()) std::abort();
}

void ask_until_answers_run_out(std::string_view answers, std::uint8_t kind) {
  const zelvo::host::CpuTopology topology = two_sockets();
  const zelvo::wizard::TopologySource source = [&topology] { return topology; };
  zelvo::console::StringSource input{std::string(answers)};
  std::ostringstream out;
  zelvo::console::Console console{input, out, (kind & 0x10) != 0};
  zelvo::wizard::ReservedCores reserved;
  const bool forbid_core_0 = (kind & 0x02) != 0;
  try {
    for (unsigned round = 0;; ++round) {
      // Each question of the run takes its kind from the first byte's bits, shifted on by one.
      const unsigned bits = static_cast<unsigned>(kind) >> (round % 4);
      CoreParam param;
      param.name = "Core";
      const bool multiple = (bits & 0x01) != 0;
      param.key = (bits & 0x08) != 0 ? Key::kForbiddenCores : multiple ? Key::kConductorCores : Key::kMainCore;
      param.required = (bits & 0x04) != 0;
      const zelvo::wizard::ReservedCores before = reserved;
      const auto cores =
          zelvo::wizard::prompt_core_param(console, param, reserved, multiple, forbid_core_0, source);
      if (cores) {
        check_answer(*cores, before, reserved, param, forbid_core_0);
      } else if (param.required || reserved != before) {
        std::abort();
      }
    }
  } catch (const zelvo::FatalExit& end) {
    if (end.status != zelvo::kExitFailure || !input.rest().empty()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t kind = data[0];
  const long long bound = static_cast<long long>(data[1]) * 4;
  const std::string_view answers(reinterpret_cast<const char*>(data + 2), size - 2);
  check_list(answers.substr(0, answers.find('\n')), bound);
  ask_until_answers_run_out(answers, kind);
  return 0;
}
