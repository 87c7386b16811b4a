/*
 * Recognises the vendor by a lower-case copy of its name, so letter case and surrounding words do
 * not matter.
 */
#include "kernelbypass/package.h"

#include <algorithm>
#include <cctype>

namespace zelvo::kernelbypass {

bool is_mellanox(const NicRecord& nic) {
  std::string lower = nic.vendor_str;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find("mellanox") != std::string::npos;
}

}  // namespace zelvo::kernelbypass
