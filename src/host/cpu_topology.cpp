/*
 * Numbers logical processors across processor records and groups them into cores and sockets. Each
 * record is checked first, then its processors go one by one to add_logical_cpu, which fills the
 * core list and the core map. Errors travel back as results until topology_or_exit prints the
 * message and ends the run by throwing.
 */
#include "host/cpu_topology.h"

#include <algorithm>
#include <string_view>

#include "console/exit_status.h"

namespace zelvo::host {
namespace {

// More logical processors than any Windows host supports: a count above it
// is a broken record, not a machine, and would make the map unbounded.
constexpr long long kMaxLogicalProcessors = 65536;

std::string record_name(std::size_t position) {
  return "Processor record " + std::to_string(position) + " from WMI";
}

Error record_error(std::size_t position, std::string_view what) {
  return Error{record_name(position) + " " + std::string(what)};
}

// The threads per core of a record, or the reason it cannot be laid out.
Result<long long> threads_per_core(const ProcessorRecord& record, std::size_t position,
                                   long long numbered_so_far) {
  if (!record.number_of_cores) return record_error(position, "has no NumberOfCores");
  if (!record.number_of_logical_processors) {
    return record_error(position, "has no NumberOfLogicalProcessors");
  }
  const long long cores = *record.number_of_cores;
  const long long logical = *record.number_of_logical_processors;
  // Past this test cores is at least 1 and logical is no smaller, so the quotient returned below
  // is at least 1 and can itself serve as a divisor.
  if (cores <= 0 || cores > logical) {
    return record_error(position, "has " + std::to_string(cores) + " cores for " + std::to_string(logical) +
                                      " logical processors");
  }
  // Subtracting instead of adding keeps a huge count from overflowing. The difference is never
  // negative, because the earlier records passed this same test.
  if (logical > kMaxLogicalProcessors - numbered_so_far) {
    return record_error(position, "brings the logical processor count above " +
                                      std::to_string(kMaxLogicalProcessors));
  }
  return logical / cores;
}

}  // namespace

std::vector<int>& CoreMap::operator[](const CoreKey& key) {
  // The size before the insertion is the position a new entry will take; for a known key emplace
  // changes nothing. Entries are only appended, so stored positions stay right. The returned
  // reference holds until the next new key, which may make the vector move its entries.
  const auto [it, inserted] = index_.emplace(key, entries_.size());
  if (inserted) entries_.emplace_back(key, std::vector<int>{});
  return entries_[it->second].second;
}

const std::vector<int>* CoreMap::find(const CoreKey& key) const {
  const auto it = index_.find(key);
  return it == index_.end() ? nullptr : &entries_[it->second].second;
}

void add_logical_cpu(CpuTopology& topology, const CoreKey& core, int cpu) {
  // Only the index within the socket is compared, so core 0 of two sockets is listed once.
  if (std::find(topology.cores.begin(), topology.cores.end(), core.second) == topology.cores.end()) {
    topology.cores.push_back(core.second);
  }
  topology.core_map[core].push_back(cpu);
}

Result<CpuTopology> topology_from_processors(const std::vector<ProcessorRecord>& processors) {
  if (processors.empty()) return Error{"WMI reported no processor"};
  CpuTopology topology;
  long long cpu = 0;
  for (std::size_t position = 0; position < processors.size(); ++position) {
    const ProcessorRecord& record = processors[position];
    const Result<long long> threads = threads_per_core(record, position, cpu);
    if (!threads) return threads.error();
    // Wine's WMI leaves the designation out; the position still tells sockets apart.
    const std::string socket = record.socket_designation.value_or("CPU" + std::to_string(position));
    topology.sockets.push_back(socket);
    const long long logical = *record.number_of_logical_processors;
    for (long long i = 0; i < logical; ++i, ++cpu) {
      // With 2 cores and 4 logical processors there are 2 threads per core: i of 0 and 1 gives
      // core 0, 2 and 3 give core 1. i restarts on each record while cpu runs on, so a second such
      // record holds CPUs 4 to 7.
      add_logical_cpu(topology, {socket, static_cast<int>(i / threads.value())}, static_cast<int>(cpu));
    }
  }
  return topology;
}

CpuTopology topology_or_exit(console::Console& console, Result<CpuTopology> topology) {
  if (!topology) {
    console::print_error(console, topology.error().message);
    throw FatalExit{kExitFailure};
  }
  return std::move(*topology);
}

}  // namespace zelvo::host
