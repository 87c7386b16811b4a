#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "base/result.h"
#include "host/processor_record.h"

namespace zelvo::host {

// A physical core: the socket identifier and the core index within it.
using CoreKey = std::pair<std::string, int>;

// Core -> its logical CPU numbers (ascending), keys kept in first-appearance order.
class CoreMap {
 public:
  using Entry = std::pair<CoreKey, std::vector<int>>;

  // The logical CPUs of `key`, an empty entry appended at the end when new.
  std::vector<int>& operator[](const CoreKey& key);
  const std::vector<int>* find(const CoreKey& key) const;

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  const Entry& front() const { return entries_.front(); }

  friend bool operator==(const CoreMap& a, const CoreMap& b) { return a.entries_ == b.entries_; }

 private:
  std::vector<Entry> entries_;
  std::map<CoreKey, std::size_t> index_;
};

// How the host's logical CPUs are grouped into cores and sockets. Socket
// identifiers are the physical package ids in decimal on Linux and the
// SocketDesignation texts on Windows (one per processor record, so a shared
// designation occurs twice).
struct CpuTopology {
  std::vector<std::string> sockets;  // first-appearance order
  std::vector<int> cores;            // distinct core indices, first-appearance order
  CoreMap core_map;

  friend bool operator==(const CpuTopology&, const CpuTopology&) = default;
};

// Records logical CPU `cpu` as a thread of `core`, listing the core index
// when it is new. Sockets are listed by the caller, whose rules differ per OS.
void add_logical_cpu(CpuTopology& topology, const CoreKey& core, int cpu);

// The topology described by the processor records WMI returned: logical CPUs
// numbered on across the records, threads of one core numbered consecutively,
// core indices restarting at 0 on each record. A record without a
// SocketDesignation is named "CPU{position}" (0-based). A record without core
// counts, with no cores or with more cores than logical processors, and an
// empty list, are refused with a message naming the record.
Result<CpuTopology> topology_from_processors(const std::vector<ProcessorRecord>& processors);

// The topology, or, when `topology` holds an error, the error line and the
// end of the run with status 1.
CpuTopology topology_or_exit(console::Console& console, Result<CpuTopology> topology);

// The host's topology, read afresh (Linux: the kernel's files; Windows: the
// records fetched at start-up). A topology that cannot be read is reported
// with an error line and ends the run with status 1; an unsupported host
// prints "Os not supported" and gives no value.
std::optional<CpuTopology> get_cpu_topology(console::Console& console, const std::vector<ProcessorRecord>& processors);

}  // namespace zelvo::host
