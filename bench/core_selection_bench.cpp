// The worst answers a core question can get: a prefix item and a range with
// an eleven-digit bound, and a list of 10,000 items. Each benchmark also
// reports the bytes allocated by one call and the most alive at once.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "allocation_counter.h"
#include "wizard/core_selection.h"

namespace {

using zelvo::bench::AllocationProbe;

const std::string kHugePrefix = "<99999999999";
const std::string kHugeRange = "0-99999999999";

std::string ten_thousand_items() {
  std::string text;
  for (int n = 0; n < 10'000; ++n) text += (n > 0 ? ", " : "") + std::to_string(n);
  return text;
}

const std::string& answer_for(int which) {
  static const std::string items = ten_thousand_items();
  return which == 0 ? kHugePrefix : which == 1 ? items : kHugeRange;
}

void report_allocations(benchmark::State& state, const zelvo::bench::AllocationFigures& figures) {
  state.counters["allocated_bytes"] = static_cast<double>(figures.allocated_bytes);
  state.counters["peak_bytes"] = static_cast<double>(figures.peak_live_bytes);
}

void BM_ParseIntRange(benchmark::State& state) {
  const std::string& answer = answer_for(static_cast<int>(state.range(0)));
  {
    AllocationProbe probe;
    benchmark::DoNotOptimize(zelvo::wizard::parse_int_range(answer));
    report_allocations(state, probe.figures());
  }
  for (auto _ : state) benchmark::DoNotOptimize(zelvo::wizard::parse_int_range(answer));
}

// A host of 2 sockets, 64 cores each, 2 threads per core: 256 logical CPUs.
zelvo::host::CpuTopology host_of_256_cpus() {
  zelvo::host::CpuTopology topology;
  topology.sockets = {"0", "1"};
  for (int thread = 0; thread < 2; ++thread) {
    for (int socket = 0; socket < 2; ++socket) {
      for (int core = 0; core < 64; ++core) {
        zelvo::host::add_logical_cpu(topology, {std::to_string(socket), core}, thread * 128 + socket * 64 + core);
      }
    }
  }
  return topology;
}

// One whole dialogue: the map, the worst answer (refused, as it names CPUs
// the host does not have), then "1", accepted.
void ask_once(const std::string& answer, const zelvo::wizard::TopologySource& topology) {
  zelvo::console::StringSource input(answer + "\n1\n");
  std::ostringstream output;
  zelvo::console::Console console{input, output, false};
  const zelvo::wizard::CoreParam param{"Conductor Cores", zelvo::config::Key::kConductorCores, true, ""};
  zelvo::wizard::ReservedCores reserved;
  benchmark::DoNotOptimize(zelvo::wizard::prompt_core_param(console, param, reserved, true, true, topology));
}

void BM_PromptCoreParam(benchmark::State& state) {
  const std::string& answer = answer_for(static_cast<int>(state.range(0)));
  const zelvo::host::CpuTopology host = host_of_256_cpus();
  const zelvo::wizard::TopologySource topology = [&host] { return host; };
  {
    AllocationProbe probe;
    ask_once(answer, topology);
    report_allocations(state, probe.figures());
  }
  for (auto _ : state) ask_once(answer, topology);
}

// Argument 0: "<99999999999"; 1: 10,000 comma-separated items; 2: "0-99999999999".
BENCHMARK(BM_ParseIntRange)->ArgName("answer")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PromptCoreParam)->ArgName("answer")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
