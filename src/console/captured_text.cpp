/*
 * Cleans a child's output in two passes, UTF-8 repair first, then line endings.
 */
#include "console/captured_text.h"

#include "text/utf8_repair.h"

namespace zelvo::console {

std::string captured_text(std::string_view bytes) { return crlf_to_lf(text::replace_invalid_utf8(bytes)); }

std::string crlf_to_lf(std::string_view text) {
  std::string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Looks one byte ahead, so "a\r\r\nb" keeps its first carriage return, as does a final one.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lines += text[i];
  }
  return lines;
}

}  // namespace zelvo::console
