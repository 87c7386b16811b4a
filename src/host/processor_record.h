#pragma once

#include <optional>
#include <string>

namespace zelvo::host {

// One Win32_Processor instance as WMI reports it. A property WMI leaves
// empty is held as no value.
struct ProcessorRecord {
  std::optional<std::string> socket_designation;
  std::optional<long long> number_of_cores;
  std::optional<long long> number_of_logical_processors;
};

}  // namespace zelvo::host
