#pragma once

#include <string>

namespace zelvo::wizard {

// Whether a core parameter takes one logical core or a list of them.
enum class CoreParamType { kCore, kCores };

// One CPU-core question of the wizard.
struct CoreParam {
  std::string name;         // the question's title
  std::string key;          // where the answer is stored in zelvo_config
  CoreParamType type = CoreParamType::kCore;
  bool required = false;    // an empty answer is refused
  std::string description;  // printed under the title
};

}  // namespace zelvo::wizard
