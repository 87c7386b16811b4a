#pragma once

#include <string>

#include "host/cpu_topology.h"

namespace zelvo::host {

// A topology as one readable line, for expectations and failure output:
// "sockets 0,1 cores 0,1 map 0/0:0,4 0/1:1,5".
inline std::string topology_text(const CpuTopology& topology) {
  const auto joined = [](const auto& items) {
    std::string text;
    for (const auto& item : items) {
      if (!text.empty()) text += ',';
      if constexpr (std::is_same_v<std::decay_t<decltype(item)>, std::string>) {
        text += item;
      } else {
        text += std::to_string(item);
      }
    }
    return text;
  };
  std::string text = "sockets " + joined(topology.sockets) + " cores " + joined(topology.cores) + " map";
  for (const auto& [key, cpus] : topology.core_map) {
    text += " " + key.first + "/" + std::to_string(key.second) + ":" + joined(cpus);
  }
  return text;
}

}  // namespace zelvo::host
