/*
 * Cuts the text of a literal into tokens, one for each call of next, with position_ carrying the
 * progress between calls. The first character of a token decides its reader: numbers, names and
 * quoted texts have their own, and single symbols are settled in next itself. What fits none of
 * them becomes an error token, so the caller must check the kind. skip_leading_lines belongs
 * before the first call of next, since it judges the indentation of the first line with content.
 */
#include "config/literal/literal_lexer.h"

#include "config/literal/literal_numbers.h"
#include "config/literal/literal_texts.h"

namespace zelvo::config {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Bytes from 0x80 up count as name characters, so a non-ASCII letter joins the word around it and
// makes it an unknown name. The cast is needed because char may be signed.
bool is_name_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

Token simple(Token::Kind kind, char symbol = 0) {
  Token token;
  token.kind = kind;
  token.symbol = symbol;
  return token;
}

Token error() { return simple(Token::Kind::kError); }

}  // namespace

void LiteralLexer::skip_blanks_and_remarks() {
  while (position_ < text_.size() && is_blank(text_[position_])) ++position_;
  // Stops in front of the line break, which the callers handle themselves.
  if (position_ < text_.size() && text_[position_] == '#') {
    while (position_ < text_.size() && text_[position_] != '\n') ++position_;
  }
}

// With " 1" the line starts at 0 and the indent is accepted; with "\n 1" it starts at 1, the
// position is 2, and the result is false.
bool LiteralLexer::skip_leading_lines() {
  for (;;) {
    const std::size_t line_start = position_;
    skip_blanks_and_remarks();
    if (position_ < text_.size() && text_[position_] == '\n') {
      ++position_;
      continue;
    }
    // An indented first line after blank lines is an unexpected indent.
    return line_start == 0 || position_ >= text_.size() || position_ == line_start;
  }
}

Token LiteralLexer::next(bool inside_brackets) {
  for (;;) {
    skip_blanks_and_remarks();
    if (position_ >= text_.size()) return simple(Token::Kind::kEnd);
    if (text_[position_] != '\n') break;
    ++position_;
    // Inside brackets the loop goes on, so a literal may span lines there; outside, the line break
    // is a token.
    if (!inside_brackets) return simple(Token::Kind::kNewline);
  }
  const char c = text_[position_];
  if (is_digit(c) || (c == '.' && position_ + 1 < text_.size() && is_digit(text_[position_ + 1]))) {
    return read_number();
  }
  if (is_name_char(c)) return read_name_or_text();
  if (c == '\'' || c == '"') return read_text("");
  ++position_;
  switch (c) {
    case '(':
    case '[':
    case '{': return simple(Token::Kind::kOpen, c);
    case ')':
    case ']':
    case '}': return simple(Token::Kind::kClose, c);
    case ',': return simple(Token::Kind::kComma);
    case ':': return simple(Token::Kind::kColon);
    case '+': return simple(Token::Kind::kPlus);
    case '-': return simple(Token::Kind::kMinus);
    case '.':
      // The first dot is already consumed, so two more complete the ellipsis.
      if (text_.substr(position_, 2) == "..") {
        position_ += 2;
        return simple(Token::Kind::kEllipsis);
      }
      return error();
    default: return error();
  }
}

Token LiteralLexer::read_number() {
  const std::size_t length = number_length(text_.substr(position_));
  if (length == 0) return error();
  const std::string_view spelling = text_.substr(position_, length);
  position_ += length;
  // A number may not run straight into a name or another number.
  if (position_ < text_.size() && (is_name_char(text_[position_]) || text_[position_] == '.')) return error();
  Token token = simple(Token::Kind::kNumber);
  token.spelling = spelling;
  return token;
}

Token LiteralLexer::read_name_or_text() {
  const std::size_t start = position_;
  while (position_ < text_.size() && is_name_char(text_[position_])) ++position_;
  const std::string_view name = text_.substr(start, position_ - start);
  // Tested before the keywords: a word that touches a quote is taken as a prefix, even "None".
  if (position_ < text_.size() && (text_[position_] == '\'' || text_[position_] == '"')) return read_text(name);
  if (name == "True") return simple(Token::Kind::kTrue);
  if (name == "False") return simple(Token::Kind::kFalse);
  if (name == "None") return simple(Token::Kind::kNone);
  if (name == "set") return simple(Token::Kind::kSet);
  return error();
}

// Expects position_ on the opening quote, after the prefix if there is one.
Token LiteralLexer::read_text(std::string_view prefix) {
  const auto kind = text_prefix_kind(prefix);
  if (!kind) return error();
  const auto quoted = scan_quoted(text_, position_);
  if (!quoted) return error();
  Token token = simple(kind->bytes ? Token::Kind::kBytes : Token::Kind::kText);
  token.quoted = *quoted;
  token.text_kind = *kind;
  return token;
}

}  // namespace zelvo::config
