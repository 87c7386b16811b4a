#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace zelvo::wizard {

// The value of an answer made of decimal digits only (leading zeros allowed),
// saturated at the largest value for numbers too long to hold; no value for
// anything else (empty, blanks, a sign).
std::optional<std::uint64_t> decimal_answer(std::string_view answer);

// The interface table: a header, a rule, and one "index name" row per name,
// the index padded to 5 columns and the name to 20.
void print_nics_list(console::Console& console, const std::vector<std::string>& available_nics);

// Asks for an index into a list of `list_length` entries until the answer is
// a plain decimal number below it. An empty list ends the run with an error
// line (FatalExit 1): callers that can say why check for it first.
std::size_t choose_nic_from_list(console::Console& console, std::size_t list_length);

template <class List>
  requires requires(const List& list) { list.size(); }
std::size_t choose_nic_from_list(console::Console& console, const List& nics_list) {
  return choose_nic_from_list(console, nics_list.size());
}

}  // namespace zelvo::wizard
