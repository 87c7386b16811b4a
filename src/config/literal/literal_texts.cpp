/*
 * Turns quoted literals into the characters they stand for, in two stages. Scanning finds the
 * closing quote and yields a view of the body without interpreting it; decoding later walks that
 * body, copying plain runs and translating escapes, and appends to the caller's string, so
 * neighbouring texts can join in one buffer. Decoding relies on scanning having refused a body
 * that ends in a lone backslash. The views point into the source text, which must outlive them.
 */
#include "config/literal/literal_texts.h"

#include "text/digit_value.h"
#include "text/unicode_props.h"
#include "text/utf8.h"

namespace zelvo::config {
namespace {

// Exactly `count` hex digits at `body[at]`.
std::optional<char32_t> hex_code(std::string_view body, std::size_t at, std::size_t count) {
  if (at + count > body.size()) return std::nullopt;
  // Eight digits, the most asked for, fill the 32 bits exactly, so the shift cannot overflow.
  char32_t code = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const int digit = text::digit_value(body[at + i]);
    if (digit >= 16) return std::nullopt;
    code = code * 16 + static_cast<char32_t>(digit);
  }
  return code;
}

std::optional<char> simple_escape(char c) {
  switch (c) {
    case '\\': return '\\';
    case '\'': return '\'';
    case '"': return '"';
    case 'a': return '\a';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    default: return std::nullopt;
  }
}

// Appends one character to a text (as UTF-8) or a byte text (as one byte).
void put(std::string& out, char32_t code, bool bytes) {
  if (bytes) {
    // Three octal digits can exceed a byte: \777 is 511, and the mask keeps 255.
    out += static_cast<char>(code & 0xFFU);
  } else {
    text::append_utf8(out, code);
  }
}

// Decodes the escape whose letter is at body[at]; `at` moves past it.
bool decode_escape(std::string_view body, std::size_t& at, bool bytes, std::string& out) {
  // Read without a bounds check: the caller must ensure that a character follows the backslash.
  const char c = body[at];
  if (const auto simple = simple_escape(c)) {
    out += *simple;
    ++at;
    return true;
  }
  if (c >= '0' && c <= '7') {
    char32_t code = 0;
    // Stops after three digits, so \1012 gives code 65, the letter A, and leaves the 2 as plain
    // text.
    for (int digits = 0; digits < 3 && at < body.size() && body[at] >= '0' && body[at] <= '7'; ++digits) {
      code = code * 8 + static_cast<char32_t>(body[at++] - '0');
    }
    put(out, code, bytes);
    return true;
  }
  // In byte texts u and U get width 0, so they fall through and keep their backslash.
  const std::size_t width = c == 'x' ? 2 : (bytes ? 0 : c == 'u' ? 4 : c == 'U' ? 8 : 0);
  if (width != 0) {
    const auto code = hex_code(body, at + 1, width);
    // Eight digits can spell more than the last Unicode code point; \U00110000 is refused here.
    if (!code || *code > 0x10FFFF) return false;
    put(out, *code, bytes);
    at += 1 + width;
    return true;
  }
  if (c == 'N' && !bytes) {
    if (at + 1 >= body.size() || body[at + 1] != '{') return false;
    const std::size_t close = body.find('}', at + 2);
    if (close == std::string_view::npos || close == at + 2) return false;
    const auto code = text::lookup_character_name(body.substr(at + 2, close - at - 2));
    if (!code) return false;
    text::append_utf8(out, *code);
    at = close + 1;
    return true;
  }
  // Any other character keeps its backslash.
  out += '\\';
  // `at` still points at the letter, which the caller then copies with the next plain run.
  return true;
}

}  // namespace

std::optional<TextKind> text_prefix_kind(std::string_view prefix) {
  TextKind kind;
  bool unicode = false;
  for (const char c : prefix) {
    const char lower = static_cast<char>(c | 0x20);
    bool* flag = lower == 'r' ? &kind.raw : lower == 'b' ? &kind.bytes : lower == 'u' ? &unicode : nullptr;
    // A flag already set means a repeated letter, so rr is refused.
    if (flag == nullptr || *flag || (c != lower && c != static_cast<char>(lower - 0x20))) return std::nullopt;
    *flag = true;
  }
  if (unicode && prefix.size() > 1) return std::nullopt;  // u stands alone
  return kind;
}

namespace {

bool three_quotes_at(std::string_view text, std::size_t at, char quote) {
  return at + 3 <= text.size() && text[at] == quote && text[at + 1] == quote && text[at + 2] == quote;
}

}  // namespace

std::optional<QuotedBody> scan_quoted(std::string_view text, std::size_t& position) {
  const char quote = text[position];
  // An empty text such as '' has only two quotes, so it opens as a one-line text and closes at
  // once.
  const bool triple = three_quotes_at(text, position, quote);
  const std::size_t open = triple ? 3 : 1;
  std::size_t at = position + open;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '\\') {
      if (at + 1 >= text.size() || (!triple && text[at + 1] == '\n')) return std::nullopt;
      // Skipping the pair keeps an escaped quote from closing the text, in raw texts too, as the
      // prefix is unknown here.
      at += 2;
      continue;
    }
    if (c == '\n' && !triple) return std::nullopt;
    if (c == quote && (!triple || three_quotes_at(text, at, quote))) {
      QuotedBody quoted{text.substr(position + open, at - position - open), triple};
      position = at + open;
      return quoted;
    }
    ++at;
  }
  return std::nullopt;
}

bool append_decoded(const QuotedBody& quoted, TextKind kind, std::string& out) {
  const std::string_view body = quoted.body;
  // Comes before the raw branch so that raw byte texts are checked too.
  if (kind.bytes) {
    for (const char c : body) {
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
  }
  if (kind.raw) {
    out.append(body);
    return true;
  }
  // Only for the first text: reserving at each of many adjacent texts would
  // give up the string's geometric growth.
  if (out.empty()) out.reserve(body.size());
  std::size_t at = 0;
  while (at < body.size()) {
    const std::size_t backslash = body.find('\\', at);
    if (backslash == std::string_view::npos) {
      out.append(body.substr(at));
      break;
    }
    out.append(body.substr(at, backslash - at));
    at = backslash + 1;
    // On failure `out` keeps what was already appended, so the caller must discard it.
    if (!decode_escape(body, at, kind.bytes, out)) return false;
  }
  return true;
}

}  // namespace zelvo::config
