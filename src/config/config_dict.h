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

// Whether `key` has a value in the sense of the application: present and not None.
inline const Value* present_value(const Section& section, const std::string& key) {
  const Value* value = section.find(key);
  return (value == nullptr || value->is_none()) ? nullptr : value;
}

}  // namespace zelvo::config
