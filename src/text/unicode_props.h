#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zelvo::text {

// Whether a character is printable in the sense of Python's str.isprintable:
// not a control, format, surrogate, private-use, unassigned or separator
// character, the ASCII blank excepted.
bool is_printable(char32_t code);

// Whether a character is white space in the sense of Python's str.isspace,
// which is what the file reader trims from lines, keys and values.
bool is_space(char32_t code);

// is_space for a character below 0x80, inline for the byte loops that trim.
inline bool is_ascii_space(unsigned char c) { return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20); }

// The character that `\N{name}` stands for: a name or alias of the character
// database (letters in either case), or, spelled in upper case,
// "HANGUL SYLLABLE " with the syllable's jamo letters or
// "CJK UNIFIED IDEOGRAPH-" with the four or five hex digits of a unified
// ideograph.
std::optional<char32_t> lookup_character_name(std::string_view name);

}  // namespace zelvo::text
