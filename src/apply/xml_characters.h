#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelvo::apply {

// The first character of the UTF-8 `text` that an XML 1.0 document cannot
// hold, in any form (not even as a character reference): a control
// character other than tab, line feed and carriage return, a surrogate
// (which reaches a text only through an escape, and has no UTF-8 form) or
// U+FFFE and U+FFFF. No value when XML can hold the whole text.
std::optional<char32_t> first_character_xml_forbids(std::string_view text);

// "U+0001": how a message names a character.
std::string character_name(char32_t code);

}  // namespace zelvo::apply
