#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "config/literal/literal_texts.h"

namespace zelvo::config {

// One token of the literal notation.
struct Token {
  enum class Kind {
    kEnd,
    kNewline,  // a line break outside brackets
    kNumber,   // spelling: an integer, float or imaginary number
    kText,     // quoted, text_kind: one quoted text
    kBytes,    // quoted, text_kind: one quoted byte text
    kTrue,
    kFalse,
    kNone,
    kSet,  // the name set, which only set() may use
    kEllipsis,
    kOpen,   // ( [ {   in `symbol`
    kClose,  // ) ] }
    kComma,
    kColon,
    kPlus,
    kMinus,
    kError,  // anything the notation does not allow
  };
  // Values are left to the parser, which builds them in place: a token is
  // copied at every step, so it holds only views into the text.
  Kind kind = Kind::kEnd;
  char symbol = 0;
  std::string_view spelling;
  QuotedBody quoted;
  TextKind text_kind;
};

// Splits a literal into tokens. Blanks and remarks are skipped; line breaks
// are skipped inside brackets, which the caller says with each call.
class LiteralLexer {
 public:
  explicit LiteralLexer(std::string_view text) : text_(text) {}

  // The next token; line breaks count only when `inside_brackets` is false.
  Token next(bool inside_brackets);

  // Skips the blank and remark lines before the literal. False when the
  // literal's first line is indented and is not the text's first line.
  bool skip_leading_lines();

 private:
  void skip_blanks_and_remarks();
  Token read_number();
  Token read_name_or_text();
  Token read_text(std::string_view prefix);

  std::string_view text_;
  std::size_t position_ = 0;
};

}  // namespace zelvo::config
