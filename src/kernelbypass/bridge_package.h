#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "console/console.h"
#include "kernelbypass/bridge_channel.h"
#include "kernelbypass/package.h"

namespace zelvo::kernelbypass {

// The package calls, made through the driver running in the co-process.
// A failed call prints one error line naming the call and the reason and
// yields no value; once the co-process is gone, every later call fails the
// same way at once. An interrupted call ends the run (FatalExit 128 + signal).
class BridgePackage final : public Package {
 public:
  BridgePackage(console::Console& console, std::unique_ptr<Channel> channel);

  std::optional<std::vector<NicRecord>> reserve_nic() override;
  std::optional<std::vector<NicRecord>> get_nic_list() override;
  bool disp_nic_list(const std::vector<NicRecord>& nics) override;
  std::optional<std::size_t> get_numa_entries() override;
  bool save_config(const SaveConfigRequest& request, const std::string& file_name) override;

 private:
  std::optional<nlohmann::json> call(std::string_view name, const std::string& request_line);
  std::optional<std::vector<NicRecord>> nic_call(std::string_view name);
  void fail(std::string_view name, std::string_view reason);

  console::Console& console_;
  std::unique_ptr<Channel> channel_;
  std::optional<std::string> ended_;  // why the co-process is gone
};

}  // namespace zelvo::kernelbypass
