#pragma once

#include <cstddef>

#include "config/value.h"

namespace zelvo::config {

// Whether a value may be a set element or a dictionary key: it neither is
// nor holds a list, a set or a dictionary.
bool is_hashable(const Value& value);

// Equality as the literal notation's dictionaries and sets see it: numbers
// compare by value across kinds (1 == 1.0 == True == 1+0j), exactly, also
// beyond 64 bits; texts and byte texts never equal each other.
bool python_equal(const Value& a, const Value& b);

// A hash consistent with python_equal, for hashable values.
std::size_t python_hash(const Value& value);

}  // namespace zelvo::config
