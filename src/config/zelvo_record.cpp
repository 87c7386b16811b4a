/*
 * Reads one config section through the key table and refuses it when the mode is absent or a core
 * key has the wrong shape. The constructor stores one pointer per key; the accessors, the core
 * check and the collected isolated cores all work from those pointers.
 */
#include "config/zelvo_record.h"

#include <string>
#include <utility>

namespace zelvo::config {

ZelvoRecord::ZelvoRecord(const Section& zelvo_config) {
  for (const ZelvoKey& row : kZelvoKeys) {
    values_[static_cast<std::size_t>(row.key)] = present_value(zelvo_config, std::string(row.name));
  }
}

bool ZelvoRecord::is_true(Key key) const {
  const Value* found = value(key);
  return found != nullptr && config::is_true(*found);
}

const std::vector<Value>* ZelvoRecord::cores(Key key) const {
  const Value* found = is_core_key(zelvo_key(key)) ? value(key) : nullptr;
  return found != nullptr && found->is_sequence() ? &found->items : nullptr;
}

std::vector<Value> ZelvoRecord::isolated_cores() const {
  std::vector<Value> isolated;
  // Table order decides the result, not the saved places: conductor [2, 3], polling [4] and main
  // [2] give 2, 3, 4, 2.
  for (const ZelvoKey& row : kZelvoKeys) {
    if (!row.isolated) continue;
    if (const std::vector<Value>* items = cores(row.key)) isolated.insert(isolated.end(), items->begin(), items->end());
  }
  return isolated;
}

std::optional<std::string> check_core_lists(const ZelvoRecord& record) {
  for (const ZelvoKey& row : kZelvoKeys) {
    const Value* value = record.value(row.key);
    if (is_core_key(row) && value != nullptr && !value->is_sequence()) {
      return "The value of '" + std::string(row.name) + "' must be a list of cores, not " + text_form(*value);
    }
  }
  return std::nullopt;
}

Result<ZelvoRecord> checked_zelvo_record(const ConfigDict& config_dict) {
  const Section* zelvo_config = config_dict.find(kZelvoSection);
  if (zelvo_config == nullptr) return Error{"Section 'zelvo_config' cannot be found in config"};
  const ZelvoRecord record(*zelvo_config);
  // Only presence counts here, so a mode of False passes.
  if (record.value(Key::kDpdkMode) == nullptr) return Error{"ZELVO mode cannot be found in config"};
  if (auto problem = check_core_lists(record)) return Error{std::move(*problem)};
  // The record still points into config_dict, which the caller must keep alive and unchanged.
  return record;
}

}  // namespace zelvo::config
