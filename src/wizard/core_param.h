#pragma once

#include <string>

#include "config/zelvo_keys.h"

namespace zelvo::wizard {

// One CPU-core question of the wizard. Whether it takes one logical core or
// a list, and whether core 0 stays allowed, are properties of its key.
struct CoreParam {
  std::string name;         // the question's title
  config::Key key;          // where the answer is stored in zelvo_config
  bool required = false;    // an empty answer is refused
  std::string description;  // printed under the title

  bool multiple_cores() const { return config::zelvo_key(key).kind == config::KeyKind::kCoreList; }
  bool core_0_allowed() const { return config::zelvo_key(key).core_0_allowed; }
};

}  // namespace zelvo::wizard
