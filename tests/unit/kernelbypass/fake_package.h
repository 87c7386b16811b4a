/*
 * Stands in for a real package in unit tests. A test fills the answer fields, passes the object
 * where a Package is expected, and afterwards reads which methods ran, in what order, and what
 * save_config received.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kernelbypass/package.h"

namespace zelvo::kernelbypass::testing_support {

// A package that answers from fields and records what it was asked.
struct FakePackage final : Package {
  // Empty until a test sets it, so both reserve_nic and get_nic_list report no list by default.
  std::optional<std::vector<NicRecord>> nic_list;
  std::optional<std::size_t> numa_entries = 1;
  bool save_result = true;

  std::vector<std::string> calls;
  // Grows in step with saved_file_names, and also when save_result is false: index 0 in both
  // belongs to the first save_config call.
  std::vector<SaveConfigRequest> saved;
  std::vector<std::string> saved_file_names;

  std::optional<std::vector<NicRecord>> reserve_nic() override {
    calls.push_back("reserve_nic");
    return nic_list;
  }
  std::optional<std::vector<NicRecord>> get_nic_list() override {
    calls.push_back("get_nic_list");
    return nic_list;
  }
  bool disp_nic_list(const std::vector<NicRecord>&) override {
    calls.push_back("disp_nic_list");
    return true;
  }
  std::optional<std::size_t> get_numa_entries() override {
    calls.push_back("get_numa_entries");
    return numa_entries;
  }
  bool save_config(const SaveConfigRequest& request, const std::string& file_name) override {
    calls.push_back("save_config");
    saved.push_back(request);
    saved_file_names.push_back(file_name);
    return save_result;
  }
};

inline NicRecord nic(std::string slot, std::string vendor) {
  NicRecord record;
  record.slot = std::move(slot);
  record.vendor_str = std::move(vendor);
  // Reads from the record because slot and vendor have already been moved from.
  record.fields = {{"Slot", record.slot}, {"Vendor_str", record.vendor_str}};
  return record;
}

}  // namespace zelvo::kernelbypass::testing_support
