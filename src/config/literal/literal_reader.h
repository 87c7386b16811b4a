#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/value.h"

namespace zelvo::config {

// The value that `text` spells in the literal notation (numbers, texts, byte
// texts, True, False, None, ..., lists, tuples, sets, set(), dictionaries),
// or no value when the whole text is not one literal. Nesting deeper than
// kMaxLiteralNesting brackets is refused rather than followed.
std::optional<Value> read_literal(std::string_view text);

// The value of a configuration file's text: its literal, or the raw text.
Value value_from_text(std::string_view text);

inline constexpr int kMaxLiteralNesting = 200;

}  // namespace zelvo::config
