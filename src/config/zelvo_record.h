#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "config/config_dict.h"
#include "config/value.h"
#include "config/zelvo_keys.h"
#include "base/result.h"

namespace zelvo::config {

// The section zelvo_config read by key: each key's value when it is present
// and not None, found once. A view: the section must outlive it. Values are
// kept as the file gave them (a text where a list is expected, nics as one
// text with commas), so that each use decides what such a value means.
class ZelvoRecord {
 public:
  explicit ZelvoRecord(const Section& zelvo_config);

  // The key's value, or null when the key is absent or None.
  const Value* value(Key key) const { return values_[static_cast<std::size_t>(key)]; }
  // Whether the key has a true value.
  bool is_true(Key key) const;

  bool dpdk_mode() const { return is_true(Key::kDpdkMode); }
  bool use_ptp() const { return is_true(Key::kUsePtp); }
  const Value* nics() const { return value(Key::kNics); }
  // The items of a core key whose value is a list or tuple, else null.
  const std::vector<Value>* cores(Key key) const;
  // The cores taken from the service's scheduling: the conductor cores, the
  // virtual-interface polling core and the main core, in that order, for
  // those keys that have a value; repeats stay.
  std::vector<Value> isolated_cores() const;

 private:
  std::array<const Value*, kZelvoKeyCount> values_{};
};

// The message for the first core key whose value is neither a list nor a
// tuple, or no value when every core key holds a list.
std::optional<std::string> check_core_lists(const ZelvoRecord& record);

// The record an application can use: the section zelvo_config with a mode,
// and core keys whose values are lists or tuples. Otherwise the message
// that refuses it.
Result<ZelvoRecord> checked_zelvo_record(const ConfigDict& config_dict);

}  // namespace zelvo::config
