#pragma once

#include <string>
#include <string_view>

namespace zelvo::config {

// The decimal digits (no leading zeros; "0" for zero) of the number whose
// digits in `base` (2, 8 or 16, no underscores, at least one) are `digits`.
// Chunks of the digits are joined pairwise, level by level, with products
// by transforms, so a literal of 200,000 hexadecimal digits costs
// milliseconds, not seconds.
std::string digits_in_decimal(std::string_view digits, int base);

}  // namespace zelvo::config
