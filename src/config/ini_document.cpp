/*
 * Joins a key's lines into one value with line breaks, dropping empty lines at the end but never
 * the first.
 */
#include "config/ini_document.h"

namespace zelvo::config {

std::string RawKey::value() const {
  std::size_t count = lines.size();
  while (count > 1 && lines[count - 1].empty()) --count;
  std::string joined = lines.empty() ? std::string() : lines[0];
  for (std::size_t i = 1; i < count; ++i) {
    joined += '\n';
    joined += lines[i];
  }
  return joined;
}

}  // namespace zelvo::config
