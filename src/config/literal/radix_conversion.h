#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelvo::config {

// The decimal digits (no leading zeros; "0" for zero) of the number whose
// digits in `base` (2, 8 or 16, no underscores, at least one) are `digits`.
// Chunks of the digits are joined pairwise, level by level, with products
// by transforms, so a literal of 200,000 hexadecimal digits costs
// milliseconds, not seconds.
std::string digits_in_decimal(std::string_view digits, int base);

// The same, adding to `limb_operations` the work it took: limb steps of the
// chunk conversions, additions and products (DecimalMultiplier's count).
std::string digits_in_decimal(std::string_view digits, int base, std::uint64_t& limb_operations);

}  // namespace zelvo::config
