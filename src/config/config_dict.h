#pragma once

#include <string>

#include "config/ordered_map.h"
#include "config/value.h"

namespace zelvo::config {

// One section of the configuration record: keys in insertion order.
using Section = OrderedMap<Value>;

// The configuration record: sections in insertion order.
using ConfigDict = OrderedMap<Section>;

inline constexpr const char* kZelvoSection = "zelvo_config";
inline constexpr const char* kQxdpdkSection = "qxdpdk_config";
inline constexpr const char* kDefaultSection = "default";

// The value of `key` in a section, or no value when the key is absent. A
// present key yields its value even when that value is false, 0 or empty.
inline const Value* get_value_from_zelvo_config_dict(const Section& section, const std::string& key) {
  return section.find(key);
}

// Whether `key` has a value in the sense of the application: present and not None.
inline const Value* present_value(const Section& section, const std::string& key) {
  const Value* value = section.find(key);
  return (value == nullptr || value->is_none()) ? nullptr : value;
}

}  // namespace zelvo::config
