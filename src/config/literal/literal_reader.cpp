#include "config/literal/literal_reader.h"

#include <utility>
#include <vector>

#include "config/literal/distinct_keys.h"
#include "config/literal/literal_lexer.h"
#include "config/literal/literal_numbers.h"

namespace zelvo::config {
namespace {

using TK = Token::Kind;

// What a parsed expression is made of, as far as the signs and the sums of
// complex numbers care: only a plain number may take a sign, and only a
// (signed) real number plus an imaginary one makes a sum.
enum class Shape { kNumber, kSignedNumber, kSum, kSetName, kOther };

bool is_real(const Value& v) { return v.kind == Value::Kind::kInt || v.kind == Value::Kind::kFloat; }

std::optional<double> as_double(const Value& v) {
  if (v.kind == Value::Kind::kFloat) return v.real;
  return integer_to_double(v.integer());
}

void negate(Value& v) {
  switch (v.kind) {
    case Value::Kind::kInt:
      if (v.text != "0") v.negative = !v.negative;
      break;
    case Value::Kind::kComplex:
      v.imag = -v.imag;
      v.real = -v.real;
      break;
    default: v.real = -v.real; break;
  }
}

// Each step of the grammar fills `out`, a default-constructed Value the
// caller placed where the value belongs (a list's next item, a dictionary's
// next entry), and returns the shape, or no value when the text is no
// literal. Returning Values instead moved each one through every level of
// the grammar, which cost more than reading it.
class Parser {
 public:
  explicit Parser(std::string_view text) : lexer_(text) {}

  bool parse(Value& out) {
    if (!lexer_.skip_leading_lines()) return false;
    advance();
    const auto shape = expression_list(true, out);
    if (!shape || *shape == Shape::kSetName) return false;
    while (current_.kind == TK::kNewline) advance();
    return current_.kind == TK::kEnd;
  }

 private:
  void advance() { current_ = lexer_.next(depth_ > 0); }

  bool starts_operand() const {
    switch (current_.kind) {
      case TK::kNumber: case TK::kText: case TK::kBytes: case TK::kTrue: case TK::kFalse:
      case TK::kNone: case TK::kSet: case TK::kEllipsis: case TK::kOpen: case TK::kPlus: case TK::kMinus:
        return true;
      default: return false;
    }
  }

  // Operands separated by commas; a comma makes a tuple.
  std::optional<Shape> expression_list(bool allow_tuple, Value& out) {
    const auto first = operand(out);
    if (!first || !allow_tuple || current_.kind != TK::kComma) return first;
    if (*first == Shape::kSetName) return std::nullopt;
    std::vector<Value> items;
    items.push_back(std::move(out));
    while (current_.kind == TK::kComma) {
      advance();
      if (!starts_operand()) break;
      if (!value_operand(items.emplace_back())) return std::nullopt;
    }
    out = Value::tuple(std::move(items));
    return Shape::kOther;
  }

  bool value_operand(Value& out) {
    const auto shape = operand(out);
    return shape && *shape != Shape::kSetName;
  }

  // A signed operand, or a real number plus or minus an imaginary one.
  std::optional<Shape> operand(Value& out) {
    auto shape = signed_operand(out);
    if (!shape) return std::nullopt;
    while (current_.kind == TK::kPlus || current_.kind == TK::kMinus) {
      const bool minus = current_.kind == TK::kMinus;
      advance();
      Value right;
      const auto right_shape = signed_operand(right);
      if (!right_shape || !add_imaginary(*shape, out, minus, *right_shape, right)) return std::nullopt;
      shape = Shape::kSum;
    }
    return shape;
  }

  // Turns `left` into the complex sum of itself and `right`.
  static bool add_imaginary(Shape left_shape, Value& left, bool minus, Shape right_shape, const Value& right) {
    const bool left_ok = (left_shape == Shape::kNumber || left_shape == Shape::kSignedNumber) && is_real(left);
    const bool right_ok = right_shape == Shape::kNumber && right.kind == Value::Kind::kComplex;
    if (!left_ok || !right_ok) return false;
    const auto real = as_double(left);
    if (!real) return false;  // too large for a complex number's part
    const double re = minus ? *real - right.real : *real + right.real;
    const double im = minus ? 0.0 - right.imag : 0.0 + right.imag;
    left = Value::from_complex(re, im);
    return true;
  }

  std::optional<Shape> signed_operand(Value& out) {
    if (current_.kind != TK::kPlus && current_.kind != TK::kMinus) return primary(out);
    const bool minus = current_.kind == TK::kMinus;
    advance();
    if (current_.kind == TK::kPlus || current_.kind == TK::kMinus) return std::nullopt;
    const auto shape = primary(out);
    if (!shape || *shape != Shape::kNumber) return std::nullopt;
    if (minus) negate(out);
    return Shape::kSignedNumber;
  }

  std::optional<Shape> primary(Value& out) {
    auto shape = atom(out);
    if (!shape) return std::nullopt;
    // set() is the only call; nothing may be indexed or called otherwise.
    if (current_.kind == TK::kOpen && current_.symbol == '(') {
      if (*shape != Shape::kSetName) return std::nullopt;
      if (!open() || !close(')')) return std::nullopt;
      out.kind = Value::Kind::kSet;  // empty, as the set name left it
      shape = Shape::kOther;
    }
    if (current_.kind == TK::kOpen && current_.symbol != '{') return std::nullopt;
    return shape;
  }

  std::optional<Shape> atom(Value& out) {
    switch (current_.kind) {
      case TK::kNumber:
        number_value(current_.spelling, out);
        advance();
        return Shape::kNumber;
      case TK::kText:
      case TK::kBytes: return adjacent_texts(out);
      case TK::kTrue:
      case TK::kFalse:
        out.kind = Value::Kind::kBool;
        out.boolean = current_.kind == TK::kTrue;
        advance();
        return Shape::kOther;
      case TK::kNone: advance(); return Shape::kOther;  // `out` is None already
      case TK::kEllipsis:
        out.kind = Value::Kind::kEllipsis;
        advance();
        return Shape::kOther;
      case TK::kSet: advance(); return Shape::kSetName;  // None until set() makes it a set
      case TK::kOpen: {
        const char symbol = current_.symbol;
        return symbol == '(' ? parenthesised(out) : symbol == '[' ? list(out) : braces(out);
      }
      default: return std::nullopt;
    }
  }

  std::optional<Shape> adjacent_texts(Value& out) {
    const TK kind = current_.kind;
    out.kind = kind == TK::kText ? Value::Kind::kText : Value::Kind::kBytes;
    while (current_.kind == TK::kText || current_.kind == TK::kBytes) {
      if (current_.kind != kind) return std::nullopt;  // texts and byte texts do not mix
      if (!append_decoded(current_.quoted, current_.text_kind, out.text)) return std::nullopt;
      advance();
    }
    return Shape::kOther;
  }

  bool open() {
    if (++depth_ > kMaxLiteralNesting) return false;
    advance();
    return true;
  }

  bool close(char symbol) {
    if (current_.kind != TK::kClose || current_.symbol != symbol) return false;
    --depth_;
    advance();
    return true;
  }

  // Parentheses change nothing around one operand; with a comma they make a tuple.
  std::optional<Shape> parenthesised(Value& out) {
    if (!open()) return std::nullopt;
    if (current_.kind == TK::kClose) {
      if (!close(')')) return std::nullopt;
      out.kind = Value::Kind::kTuple;
      return Shape::kOther;
    }
    const auto shape = expression_list(true, out);
    if (!shape || !close(')')) return std::nullopt;
    return shape;
  }

  // Operands up to `closing`, separated by commas, a last comma allowed.
  bool items_until(char closing, std::vector<Value>& items) {
    while (!(current_.kind == TK::kClose && current_.symbol == closing)) {
      if (!value_operand(items.emplace_back())) return false;
      if (current_.kind != TK::kComma) break;
      advance();
    }
    return close(closing);
  }

  std::optional<Shape> list(Value& out) {
    if (!open()) return std::nullopt;
    out.kind = Value::Kind::kList;
    if (!items_until(']', out.items)) return std::nullopt;
    return Shape::kOther;
  }

  std::optional<Shape> braces(Value& out) {
    if (!open()) return std::nullopt;
    if (current_.kind == TK::kClose) {
      if (!close('}')) return std::nullopt;
      out.kind = Value::Kind::kDict;
      return Shape::kOther;
    }
    Value first;
    if (!value_operand(first)) return std::nullopt;
    const bool done = current_.kind != TK::kColon ? set_rest(std::move(first), out) : dict_rest(std::move(first), out);
    if (!done) return std::nullopt;
    return Shape::kOther;
  }

  bool set_rest(Value first, Value& out) {
    out.kind = Value::Kind::kSet;
    out.items.push_back(std::move(first));
    if (current_.kind == TK::kComma) {
      advance();
      if (!items_until('}', out.items)) return false;
    } else if (!close('}')) {
      return false;
    }
    return keep_distinct_elements(out.items);
  }

  bool dict_rest(Value first_key, Value& out) {
    out.kind = Value::Kind::kDict;
    // Keys and values alternate in the items.
    auto& items = out.items;
    items.push_back(std::move(first_key));
    for (;;) {
      if (current_.kind != TK::kColon) return false;
      advance();
      if (!value_operand(items.emplace_back())) return false;
      if (current_.kind != TK::kComma) break;
      advance();
      if (current_.kind == TK::kClose) break;
      if (!value_operand(items.emplace_back())) return false;
    }
    return close('}') && keep_distinct_keys(items);
  }

  LiteralLexer lexer_;
  Token current_;
  int depth_ = 0;
};

// Python reads source text up to a NUL and no further; such a text is no literal.
bool parse_literal(std::string_view text, Value& out) {
  if (text.find('\0') != std::string_view::npos || text.find('\r') != std::string_view::npos) return false;
  return Parser(text).parse(out);
}

}  // namespace

std::optional<Value> read_literal(std::string_view text) {
  Value value;
  if (!parse_literal(text, value)) return std::nullopt;
  return value;
}

Value value_from_text(std::string_view text) {
  Value value;
  if (!parse_literal(text, value)) value = Value::from_text(std::string(text));
  return value;
}

}  // namespace zelvo::config
