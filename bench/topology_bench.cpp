// The Linux topology scan on a tree with kernel_max 8191 and 256 present
// CPUs, against opening and reading the 512 files of the present CPUs alone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "host/linux/cpu_topology.h"

namespace {

std::filesystem::path cpu_tree() { return zelvo::bench::bench_input("cpu"); }

void BM_TopologyScan(benchmark::State& state) {
  const auto root = cpu_tree();
  for (auto _ : state) {
    auto topology = zelvo::host::read_cpu_topology_linux(root);
    if (!topology) {
      state.SkipWithError(topology.error().message.c_str());
      break;
    }
    benchmark::DoNotOptimize(topology);
  }
}

// The files the scan must read in any case: core_id and physical_package_id
// of every present CPU, found once before timing.
std::vector<std::string> present_cpu_files(const std::filesystem::path& root) {
  std::vector<std::string> files;
  for (int n = 0; n < 8192; ++n) {
    const auto topology = root / ("cpu" + std::to_string(n)) / "topology";
    if (!std::filesystem::exists(topology / "core_id")) continue;
    files.push_back((topology / "core_id").string());
    files.push_back((topology / "physical_package_id").string());
  }
  return files;
}

void BM_ReadPresentCpuFiles(benchmark::State& state) {
  const std::vector<std::string> files = present_cpu_files(cpu_tree());
  if (files.size() != 512) state.SkipWithError("the CPU tree does not hold 256 present CPUs");
  for (auto _ : state) {
    long sum = 0;
    for (const std::string& file : files) {
      char buffer[64];
      const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      const ssize_t count = ::read(fd, buffer, sizeof buffer);
      ::close(fd);
      sum += count > 0 ? buffer[0] : 0;
    }
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK(BM_TopologyScan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadPresentCpuFiles)->Unit(benchmark::kMicrosecond);

}  // namespace
