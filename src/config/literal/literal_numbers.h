#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "config/value.h"

namespace zelvo::config {

// The length of the number spelled at the start of `text`: an integer
// (decimal, 0x, 0o, 0b), a floating-point number or an imaginary number,
// with single underscores between digits. 0 when it is no valid number, such
// as 007, 1_, 0x or 1e.
std::size_t number_length(std::string_view text);

// Sets `out`, a default-constructed Value, to the value of a spelling that
// number_length accepted whole. Filled in place: the literal reader builds
// its values where they end up, since moving a Value is not cheap.
void number_value(std::string_view spelling, Value& out);

// The double nearest to an integer; no value when it is too large for one.
std::optional<double> integer_to_double(const Integer& integer);

}  // namespace zelvo::config
