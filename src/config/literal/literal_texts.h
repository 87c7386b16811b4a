#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zelvo::config {

// What the prefix letters of a quoted text ask for.
struct TextKind {
  bool raw = false;    // r: backslashes stay as written
  bool bytes = false;  // b: a byte text
};

// The kind of a quoted text with `prefix` (r, u, b, br, rb in either case,
// or none); no value for any other prefix.
std::optional<TextKind> text_prefix_kind(std::string_view prefix);

// A quoted text's body as written between its quotes.
struct QuotedBody {
  std::string_view body;
  bool triple = false;
};

// Finds the end of the quoted text that starts at `text[position]` (a quote)
// and moves `position` past it. No value when it does not end, or when a
// one-line text meets a line break.
std::optional<QuotedBody> scan_quoted(std::string_view text, std::size_t& position);

// Appends the text a body stands for to `out`, its escapes decoded (UTF-8
// for texts, raw bytes for byte texts). False for a malformed escape or, in a
// byte text, a character beyond ASCII.
bool append_decoded(const QuotedBody& quoted, TextKind kind, std::string& out);

}  // namespace zelvo::config
