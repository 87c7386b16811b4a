#pragma once

#include <utility>
#include <vector>

#include "config/value.h"

namespace zelvo::config {

// Reduces the entries of a dictionary display, keys and values alternating
// in `items`, to distinct keys, in place: of equal keys the first stays, with
// the last value given for them. False when a key cannot be hashed (a list,
// set or dictionary).
bool keep_distinct_keys(std::vector<Value>& items);

// The same for the elements of a set display: the first of equal elements stays.
bool keep_distinct_elements(std::vector<Value>& elements);

}  // namespace zelvo::config
