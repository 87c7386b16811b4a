#pragma once

#include <string_view>

namespace zelvo::text {

// `text` without the ASCII blanks (space, tab, line breaks, form feed,
// vertical tab) at either end.
constexpr std::string_view trim_blanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace zelvo::text
