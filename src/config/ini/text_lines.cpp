#include "config/ini/text_lines.h"

#include "text/unicode_props.h"
#include "text/utf8.h"

namespace zelvo::config {

std::optional<TextLine> LineCursor::next() {
  if (position_ >= text_.size()) return std::nullopt;
  const std::size_t start = position_;
  // Two searches for one byte each (memchr) beat a loop testing both bytes.
  std::size_t end = text_.find('\n', start);
  if (end == std::string_view::npos) end = text_.size();
  const std::size_t carriage_return = text_.substr(start, end - start).find('\r');
  if (carriage_return != std::string_view::npos) end = start + carriage_return;
  if (end == text_.size()) {
    position_ = end;
    return TextLine{text_.substr(start), false};
  }
  position_ = end + ((text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n') ? 2 : 1);
  return TextLine{text_.substr(start, end - start), true};
}

namespace {

// The length of the white space that starts `text`, in bytes, and in characters.
std::size_t leading_space(std::string_view text, std::size_t* characters) {
  std::size_t position = 0;
  std::size_t count = 0;
  while (position < text.size()) {
    const auto byte = static_cast<unsigned char>(text[position]);
    if (byte < 0x80) {
      if (!text::is_ascii_space(byte)) break;
      ++position;
    } else {
      std::size_t next = position;
      if (!text::is_space(text::decode_utf8(text, next))) break;
      position = next;
    }
    ++count;
  }
  if (characters != nullptr) *characters = count;
  return position;
}

// trim_end by decoding forward from the start: UTF-8 cannot be decoded
// reliably backwards from any byte (a stray byte decodes as itself).
std::string_view trim_end_decoding(std::string_view text) {
  std::size_t content_end = 0;
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t next = position;
    if (!text::is_space(text::decode_utf8(text, next))) content_end = next;
    position = next;
  }
  return text.substr(0, content_end);
}

}  // namespace

std::string_view trim_end(std::string_view text) {
  // An ASCII byte is never part of a multi-byte character, so ASCII at the end
  // can be judged from the end; only a non-ASCII last byte needs decoding.
  std::size_t end = text.size();
  while (end > 0) {
    const auto byte = static_cast<unsigned char>(text[end - 1]);
    if (byte >= 0x80) return trim_end_decoding(text.substr(0, end));
    if (!text::is_ascii_space(byte)) break;
    --end;
  }
  return text.substr(0, end);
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
