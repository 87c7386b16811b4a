#include "config/unicode_props.h"

#include <string>

namespace zelvo::config {

char32_t decode_utf8(std::string_view text, std::size_t& position) {
  const auto lead = static_cast<unsigned char>(text[position]);
  int length = 0;
  char32_t code = 0;
  if (lead < 0x80) {
    ++position;
    return lead;
  }
  if ((lead & 0xE0U) == 0xC0U) {
    length = 2;
    code = lead & 0x1FU;
  } else if ((lead & 0xF0U) == 0xE0U) {
    length = 3;
    code = lead & 0x0FU;
  } else if ((lead & 0xF8U) == 0xF0U) {
    length = 4;
    code = lead & 0x07U;
  } else {
    ++position;
    return lead;
  }
  if (position + static_cast<std::size_t>(length) > text.size()) {
    ++position;
    return lead;
  }
  for (int k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[position + static_cast<std::size_t>(k)]);
    if ((next & 0xC0U) != 0x80U) {
      ++position;
      return lead;
    }
    code = (code << 6) | (next & 0x3FU);
  }
  position += static_cast<std::size_t>(length);
  return code;
}

void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool is_printable(char32_t code) {
  if (code < 0x20 || (code >= 0x7F && code <= 0xA0)) return false;
  if (code == 0xAD) return false;                      // soft hyphen (format)
  if (code >= 0xD800 && code <= 0xDFFF) return false;  // surrogates
  if (code == 0x2028 || code == 0x2029) return false;  // line / paragraph separators
  if (code >= 0xE000 && code <= 0xF8FF) return false;  // private use
  return code <= 0x10FFFF;
}

}  // namespace zelvo::config
