// The configuration reader on generated files of 10,000 and 100,000 keys:
// the whole read_config_file call, file reading included, as the file run
// makes it.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "bench_inputs.h"
#include "config/config_file.h"
#include "console/byte_source.h"
#include "console/console.h"

namespace {

void BM_ConfigReader(benchmark::State& state) {
  const auto keys = state.range(0);
  // The argument picks the file: 10,000 gives keys_10000.cfg, so each Arg below needs a generated
  // file of that name.
  const std::string path = zelvo::bench::bench_input("keys_" + std::to_string(keys) + ".cfg").string();
  zelvo::console::StringSource no_input("");
  // Collects what the reader reports through the console, so that a failed read can quote it in
  // the skip message.
  std::ostringstream messages;
  zelvo::console::Console console{no_input, messages, false};
  for (auto _ : state) {
    auto config = zelvo::config::read_config_file(console, path);
    if (!config) {
      state.SkipWithError(("cannot read " + path + ": " + messages.str()).c_str());
      // SkipWithError does not leave the loop by itself.
      break;
    }
    benchmark::DoNotOptimize(config);
  }
  state.counters["keys"] = static_cast<double>(keys);
  // The rate is keys times iterations over the elapsed time, and kInvert turns it into seconds per
  // key: 10,000 keys in 5 ms give 0.5 µs.
  state.counters["per_key"] =
      benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_ConfigReader)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
