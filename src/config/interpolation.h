#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zelvo::config {

// How many references deep an expansion may go before it counts as a loop.
inline constexpr int kMaxInterpolationDepth = 10;

// The raw value of a key, by name, in the section being expanded (its own
// keys, then DEFAULT's); nullptr when there is no such key.
using KeyLookup = std::function<const std::string*(const std::string&)>;

// The expanded value, or why it cannot be expanded.
struct Expansion {
  std::optional<std::string> value;
  std::string error;  // names the key and the section, as the error line shows it
};

// Expands percent references in the value of `key` in `section`: "%%" stands
// for "%", "%(name)s" for the expanded value of the key `name`.
Expansion expand_references(const std::string& raw_value, const std::string& key, const std::string& section,
                            const KeyLookup& lookup);

// Whether a text could be written and read back: every "%" starts "%%" or a
// "%(name)s" reference.
bool has_valid_percents(std::string_view text);

}  // namespace zelvo::config
