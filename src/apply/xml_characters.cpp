#include "apply/xml_characters.h"

#include <cstdio>

#include "text/utf8.h"

namespace zelvo::apply {
namespace {

bool xml_holds(char32_t code) {
  if (code < 0x20) return code == '\t' || code == '\n' || code == '\r';
  if (code >= 0xD800 && code <= 0xDFFF) return false;
  return code != 0xFFFE && code != 0xFFFF;
}

}  // namespace

std::optional<char32_t> first_character_xml_forbids(std::string_view text) {
  std::size_t position = 0;
  while (position < text.size()) {
    const char32_t code = text::decode_utf8(text, position);
    if (!xml_holds(code)) return code;
  }
  return std::nullopt;
}

std::string character_name(char32_t code) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
  return name;
}

}  // namespace zelvo::apply
