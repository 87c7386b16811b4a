#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "host/cpu_topology.h"

namespace zelvo::wizard {

// A topology from its map entries; sockets and cores in first-appearance order.
inline host::CpuTopology topology_of(const std::vector<std::pair<host::CoreKey, std::vector<int>>>& entries) {
  host::CpuTopology topology;
  for (const auto& [key, cpus] : entries) {
    bool listed = false;
    for (const auto& socket : topology.sockets) listed = listed || socket == key.first;
    if (!listed) topology.sockets.push_back(key.first);
    for (const int cpu : cpus) host::add_logical_cpu(topology, key, cpu);
  }
  return topology;
}

// Two sockets of two two-thread cores, siblings four apart.
inline host::CpuTopology two_sockets_of_two_cores() {
  return topology_of({{{"0", 0}, {0, 4}}, {{"0", 1}, {1, 5}}, {{"1", 0}, {2, 6}}, {{"1", 1}, {3, 7}}});
}

// A console over typed answers, recording everything written.
struct ConsoleOverStrings {
  explicit ConsoleOverStrings(std::string input = "", bool colour = false) : source(std::move(input)) {
    console.colour = colour;
  }
  console::StringSource source;
  std::ostringstream out;
  console::Console console{source, out, false};
};

// Lines joined with a line break after each.
inline std::string lines(const std::vector<std::string>& all) {
  std::string text;
  for (const auto& line : all) text += line + "\n";
  return text;
}

}  // namespace zelvo::wizard
