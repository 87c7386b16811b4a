/*
 * Cuts a text into lines and measures or strips the white space around it. The results are views
 * into the caller's buffer, which must outlive them. White space is judged per decoded UTF-8
 * character, so trimming does not cut a multi-byte character in two.
 */
#include "config/text_lines.h"

#include "config/unicode_props.h"

namespace zelvo::config {

// An empty text gives no lines, and a final line ending adds no empty line: "a\n" is one line.
std::vector<TextLine> split_lines(std::string_view text) {
  std::vector<TextLine> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back({text.substr(start), false});
      break;
    }
    lines.push_back({text.substr(start, end - start), true});
    // The bounds test comes first, since a carriage return may be the last byte.
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

namespace {

// The length of the white space that starts `text`, in bytes, and in characters.
std::size_t leading_space(std::string_view text, std::size_t* characters) {
  std::size_t position = 0;
  std::size_t count = 0;
  while (position < text.size()) {
    const auto byte = static_cast<unsigned char>(text[position]);
    if (byte < 0x80) {
      if (!is_space(byte)) break;
      ++position;
    } else {
      std::size_t next = position;
      if (!is_space(decode_utf8(text, next))) break;
      position = next;
    }
    ++count;
  }
  if (characters != nullptr) *characters = count;
  return position;
}

}  // namespace

std::string_view trim_end(std::string_view text) {
  // Scan forward: UTF-8 cannot be decoded reliably backwards from any byte.
  std::size_t content_end = 0;
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t next = position;
    // Only a non-space character moves the end, so inner blanks stay and an all-blank text becomes
    // empty.
    if (!is_space(decode_utf8(text, next))) content_end = next;
    position = next;
  }
  return text.substr(0, content_end);
}

std::string_view trim(std::string_view text) {
  return trim_end(text.substr(leading_space(text, nullptr)));
}

std::size_t indentation(std::string_view text) {
  std::size_t characters = 0;
  leading_space(text, &characters);
  return characters;
}

}  // namespace zelvo::config
