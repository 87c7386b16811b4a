#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "apply/xml_tree.h"

namespace zelvo::apply {

// The tree as the text of the service's XML file: the declaration line, the
// elements indented by three blanks per level, an element holding one text
// written on one line, every line made only of white space dropped, lines
// joined with `line_ending` and no line ending after the last one.
// `expected_size` is room reserved up front (the template's size is a good
// guess): a large output then grows in one buffer, without copies.
std::string prettify_xml(const Node& root, std::string_view line_ending, std::size_t expected_size = 0);

// The same text handed to `write` in pieces of about 64 KiB, for writing a
// large file without holding all of it in memory.
void prettify_xml_to(const Node& root, std::string_view line_ending, const std::function<void(std::string_view)>& write);

// Whether a character counts as white space when lines are dropped: the
// ASCII blanks and controls 9 to 13 and 28 to 31, the next-line character,
// and the Unicode space and line separators (the no-break space included).
bool is_white_space(char32_t code);

}  // namespace zelvo::apply
