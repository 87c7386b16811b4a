#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/value.h"
#include "base/result.h"
#include "kernelbypass/package.h"

namespace zelvo::kernelbypass {

// The messages exchanged with the package driver, one JSON object per line.
// The driver's own source (package_driver.py) states the other side.

// One line the driver wrote: the answer to a request, or its load report.
struct Reply {
  enum class Kind {
    kOk,             // `value` holds the call's result
    kError,          // `text` says what went wrong ("ValueError: bad slot")
    kInterrupted,    // the operator pressed Ctrl-C during the call
    kMissingModule,  // load report: `text` names a module that was not found
    kImportError,    // load report: `module` raised `text` while loading
  };
  Kind kind = Kind::kError;
  nlohmann::json value;
  std::string text;
  std::string module;
};

// Reads one reply line. A line that is not a reply becomes a kError reply
// saying so.
Reply parse_reply(std::string_view line);

// The request line (without its line break) for a call that passes nothing.
std::string plain_request(std::string_view call);
std::string disp_nic_list_request(const std::vector<NicRecord>& nics);
std::string save_config_request(const SaveConfigRequest& request, const std::string& file_name);

// A configuration value as {"kind": payload}, from which the driver rebuilds
// the same Python object: integers of any size, texts, tuples, sets...
nlohmann::json wire_value(const config::Value& value);

// The NIC records of a reply; each needs a text `Slot` and `Vendor_str`.
Result<std::vector<NicRecord>> nic_records_from(const nlohmann::json& value);

// A count of a reply, such as the number of NUMA nodes.
Result<std::size_t> count_from(const nlohmann::json& value);

// The error text of a package call that failed for `reason`.
std::string call_failed_message(std::string_view call, std::string_view reason);

}  // namespace zelvo::kernelbypass
