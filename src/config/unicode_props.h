#pragma once

#include <cstddef>
#include <string_view>

namespace zelvo::config {

// Decodes the UTF-8 character at `text[position]` and advances `position`
// past it. An invalid byte decodes as itself (one position).
char32_t decode_utf8(std::string_view text, std::size_t& position);

// Appends the UTF-8 form of `code` to `out`.
void append_utf8(std::string& out, char32_t code);

// Whether a character is printable in the sense of Python's str.isprintable:
// not a control, format, surrogate, private-use, unassigned or separator
// character, the ASCII blank excepted.
bool is_printable(char32_t code);

}  // namespace zelvo::config
