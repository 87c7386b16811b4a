/*
 * Counts the reserved NICs from the setting's text form, whatever kind of value it holds, and
 * gives 0 when the lookup finds nothing.
 */
#include "config/reserved_nics.h"

#include "config/value.h"
#include "host/interfaces.h"

namespace zelvo::config {

std::size_t reserved_nic_count(const ConfigDict& config_dict) {
  const Section* settings = config_dict.find(kQxdpdkSection);
  const Value* reserved = settings == nullptr ? nullptr : present_value(*settings, "reserved_nics");
  return reserved == nullptr ? 0 : host::count_substrings(text_form(*reserved));
}

}  // namespace zelvo::config
