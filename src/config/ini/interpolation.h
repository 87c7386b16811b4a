#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zelvo::config {

// How many references deep an expansion may go before it counts as a loop.
inline constexpr int kMaxInterpolationDepth = 10;

// The raw value of a key, by name, in the section being expanded (its own
// keys, then DEFAULT's); no value when there is no such key.
using KeyLookup = std::function<std::optional<std::string_view>(const std::string&)>;

// The expanded value, or why it cannot be expanded.
struct Expansion {
  std::optional<std::string> value;
  std::string error;  // names the key and the section, as the error line shows it
};

// Whether a raw value holds a "%", the only character expansion looks at.
inline bool has_percent(std::string_view raw_value) { return raw_value.find('%') != std::string_view::npos; }

// Expands percent references in the value of `key` in `section`: "%%" stands
// for "%", "%(name)s" for the expanded value of the key `name`.
Expansion expand_references(std::string_view raw_value, const std::string& key, const std::string& section,
                            const KeyLookup& lookup);

// Whether a text could be written and read back: every "%" starts "%%" or a
// "%(name)s" reference.
bool has_valid_percents(std::string_view text);

}  // namespace zelvo::config
