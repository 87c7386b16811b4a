#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/value.h"

namespace zelvo::kernelbypass {

// A NIC as the package describes it. `fields` is the whole record, handed back
// unchanged when the package is asked to display records.
struct NicRecord {
  std::string slot;        // PCI address, such as 0000:3b:00.0
  std::string vendor_str;  // vendor name
  nlohmann::json fields = nlohmann::json::object();
};

// Whether the package's vendor name marks a Mellanox NIC.
bool is_mellanox(const NicRecord& nic);

// What save_config receives: the reserved NICs' addresses by vendor, the
// number of NUMA nodes (each gets a plan of zero 1G and 2M pages) and the
// cores isolated for the service.
struct SaveConfigRequest {
  std::vector<std::string> other_addresses;
  std::vector<std::string> mellanox_addresses;
  std::size_t numa_nodes = 0;
  std::vector<config::Value> isolated_cores;
};

// The calls the program makes into the QXDPDK package. A call that fails
// (the package raised an error, or the bridge broke) has printed one error
// line and yields no value or false.
class Package {
 public:
  virtual ~Package() = default;
  virtual std::optional<std::vector<NicRecord>> reserve_nic() = 0;
  virtual std::optional<std::vector<NicRecord>> get_nic_list() = 0;
  virtual bool disp_nic_list(const std::vector<NicRecord>& nics) = 0;
  virtual std::optional<std::size_t> get_numa_entries() = 0;
  virtual bool save_config(const SaveConfigRequest& request, const std::string& file_name) = 0;
};

}  // namespace zelvo::kernelbypass
