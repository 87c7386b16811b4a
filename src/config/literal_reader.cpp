/*
 * Turns a text written as a Python literal into a Value, or reports that it is none. Parser
 * descends recursively with one token of lookahead: current_ is always the next unconsumed token,
 * and each step returns an empty optional on failure, which its callers pass straight up, so
 * nothing is repaired or resumed. Nodes carry a Shape beside the value, letting outer steps refuse
 * signs, sums and a bare `set` that the value alone could not reveal. Sets and dicts share one
 * routine that merges equal keys. value_from_text falls back to plain text when no literal is
 * read.
 */
#include "config/literal_reader.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "config/literal_lexer.h"
#include "config/literal_numbers.h"
#include "config/value_equality.h"

namespace zelvo::config {
namespace {

using TK = Token::Kind;

// What a parsed expression is made of, as far as the signs and the sums of
// complex numbers care: only a plain number may take a sign, and only a
// (signed) real number plus an imaginary one makes a sum.
enum class Shape { kNumber, kSignedNumber, kSum, kSetName, kOther };

// Pairs a value with how it was written. The value alone would not do: 2j and 1+2j are both
// complex, yet only the first may follow a plus sign.
struct Node {
  Value value;
  Shape shape = Shape::kOther;
};

bool is_real(const Value& v) { return v.kind == Value::Kind::kInt || v.kind == Value::Kind::kFloat; }

std::optional<double> as_double(const Value& v) {
  if (v.kind == Value::Kind::kFloat) return v.real;
  return integer_to_double(v.integer);
}

// An integer zero keeps its sign flag, so -0 reads as 0, while a float zero becomes -0.0. A
// complex number has both parts negated, so -2j with a real part of 0.0 gets a real part of -0.0.
Value negated(Value v) {
  switch (v.kind) {
    case Value::Kind::kInt:
      if (v.integer.digits != "0") v.integer.negative = !v.integer.negative;
      break;
    case Value::Kind::kComplex:
      v.imag = -v.imag;
      v.real = -v.real;
      break;
    default: v.real = -v.real; break;
  }
  return v;
}

// Keeps the first of equal keys, with the last value given for them.
std::optional<Value> make_dict(std::vector<std::pair<Value, Value>> pairs) {
  std::vector<std::pair<Value, Value>> entries;
  // Maps a hash to positions in `entries`, which stay valid as that vector grows. It is a multimap
  // because unequal keys may share a hash; python_equal settles each candidate. Keys a, b, a with
  // values 1, 2, 3 give a: 3, b: 2.
  std::unordered_multimap<std::size_t, std::size_t> by_hash;
  for (auto& [key, value] : pairs) {
    if (!is_hashable(key)) return std::nullopt;
    const std::size_t hash = python_hash(key);
    bool found = false;
    auto [it, end] = by_hash.equal_range(hash);
    for (; it != end; ++it) {
      if (python_equal(entries[it->second].first, key)) {
        entries[it->second].second = std::move(value);
        found = true;
        break;
      }
    }
    if (!found) {
      // The position is taken before the entry is appended, so it is the index the new entry is
      // about to get.
      by_hash.emplace(hash, entries.size());
      entries.emplace_back(std::move(key), std::move(value));
    }
  }
  return Value::dict(std::move(entries));
}

// Runs the elements through make_dict as keys with a dummy value, so of equal elements the first
// stays, in order of first appearance, and one unhashable element fails the whole set.
std::optional<Value> make_set(std::vector<Value> elements) {
  std::vector<std::pair<Value, Value>> pairs;
  pairs.reserve(elements.size());
  for (auto& element : elements) pairs.emplace_back(std::move(element), Value::none());
  auto dict = make_dict(std::move(pairs));
  if (!dict) return std::nullopt;
  std::vector<Value> items;
  items.reserve(dict->entries.size());
  for (auto& entry : dict->entries) items.push_back(std::move(entry.first));
  return Value::set(std::move(items));
}

class Parser {
 public:
  explicit Parser(std::string_view text) : lexer_(text) {}

  // Good for one call per Parser, since neither the lexer nor depth_ is reset. The first advance()
  // fills current_, which every later step reads. After the expression only newlines may follow,
  // so `1 2` is refused.
  std::optional<Value> parse() {
    if (!lexer_.skip_leading_lines()) return std::nullopt;
    advance();
    auto node = expression_list(true);
    if (!node || node->shape == Shape::kSetName) return std::nullopt;
    while (current_.kind == TK::kNewline) advance();
    if (current_.kind != TK::kEnd) return std::nullopt;
    return std::move(node->value);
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
  std::optional<Node> expression_list(bool allow_tuple) {
    // A lone operand is returned with its shape intact, even kSetName, and the caller must deal
    // with that.
    auto first = operand();
    if (!first || !allow_tuple || current_.kind != TK::kComma) return first;
    std::vector<Value> items;
    if (first->shape == Shape::kSetName) return std::nullopt;
    items.push_back(std::move(first->value));
    while (current_.kind == TK::kComma) {
      advance();
      // Permits a trailing comma: `1,` is a tuple of one. In `1,,` the loop also stops here, and
      // the second comma then fails the caller's check for the end or a bracket.
      if (!starts_operand()) break;
      auto item = value_operand();
      if (!item) return std::nullopt;
      items.push_back(std::move(*item));
    }
    return Node{Value::tuple(std::move(items)), Shape::kOther};
  }

  std::optional<Value> value_operand() {
    auto node = operand();
    if (!node || node->shape == Shape::kSetName) return std::nullopt;
    return std::move(node->value);
  }

  // A signed operand, or a real number plus or minus an imaginary one.
  std::optional<Node> operand() {
    auto left = signed_operand();
    if (!left) return std::nullopt;
    // The result of a sum has shape kSum, which sum() does not accept on its left, so 1+2j passes
    // and 1+2j+3j fails on the second round.
    while (current_.kind == TK::kPlus || current_.kind == TK::kMinus) {
      const bool minus = current_.kind == TK::kMinus;
      advance();
      auto right = signed_operand();
      if (!right) return std::nullopt;
      left = sum(*left, minus, *right);
      if (!left) return std::nullopt;
    }
    return left;
  }

  static std::optional<Node> sum(const Node& left, bool minus, const Node& right) {
    const bool left_ok = (left.shape == Shape::kNumber || left.shape == Shape::kSignedNumber) && is_real(left.value);
    const bool right_ok = right.shape == Shape::kNumber && right.value.kind == Value::Kind::kComplex;
    if (!left_ok || !right_ok) return std::nullopt;
    const auto real = as_double(left.value);
    if (!real) return std::nullopt;  // too large for a complex number's part
    const Value& imaginary = right.value;
    const double re = minus ? *real - imaginary.real : *real + imaginary.real;
    // Starting from 0.0 keeps a zero imaginary part positive: 0.0 - 0.0 is 0.0, where plain
    // negation would give -0.0.
    const double im = minus ? 0.0 - imaginary.imag : 0.0 + imaginary.imag;
    return Node{Value::from_complex(re, im), Shape::kSum};
  }

  std::optional<Node> signed_operand() {
    if (current_.kind != TK::kPlus && current_.kind != TK::kMinus) return primary();
    const bool minus = current_.kind == TK::kMinus;
    advance();
    // One sign at most: --1 fails here, and -(-1) fails below because the inner node is already a
    // kSignedNumber.
    if (current_.kind == TK::kPlus || current_.kind == TK::kMinus) return std::nullopt;
    auto node = primary();
    if (!node || node->shape != Shape::kNumber) return std::nullopt;
    return Node{minus ? negated(std::move(node->value)) : std::move(node->value), Shape::kSignedNumber};
  }

  std::optional<Node> primary() {
    auto node = atom();
    if (!node) return std::nullopt;
    // set() is the only call; nothing may be indexed or called otherwise.
    if (current_.kind == TK::kOpen && current_.symbol == '(') {
      if (node->shape != Shape::kSetName) return std::nullopt;
      if (!open()) return std::nullopt;
      if (!close(')')) return std::nullopt;
      node = Node{Value::set({}), Shape::kOther};
    }
    // Also stops a second call such as set()(). A '{' is let through, but no caller accepts it
    // after an operand, so the text still fails.
    if (current_.kind == TK::kOpen && current_.symbol != '{') return std::nullopt;
    return node;
  }

  std::optional<Node> atom() {
    // Leaves current_ moved-from, so every case that yields a node must refill it, by advance()
    // here or inside the helper it calls.
    Token token = std::move(current_);
    switch (token.kind) {
      case TK::kNumber: advance(); return Node{std::move(token.value), Shape::kNumber};
      case TK::kText:
      case TK::kBytes: return adjacent_texts(std::move(token));
      case TK::kTrue: advance(); return Node{Value::from_bool(true), Shape::kOther};
      case TK::kFalse: advance(); return Node{Value::from_bool(false), Shape::kOther};
      case TK::kNone: advance(); return Node{Value::none(), Shape::kOther};
      case TK::kEllipsis: advance(); return Node{Value::ellipsis(), Shape::kOther};
      // The none value is only a placeholder; the shape is what counts, and primary() replaces the
      // node once the call's parentheses are read.
      case TK::kSet: advance(); return Node{Value::none(), Shape::kSetName};
      case TK::kOpen: {
        const char symbol = token.symbol;
        current_ = std::move(token);
        return symbol == '(' ? parenthesised() : symbol == '[' ? list() : braces();
      }
      default: return std::nullopt;
    }
  }

  // Joins neighbouring literals as Python does: 'a' 'b' gives one text, ab.
  std::optional<Node> adjacent_texts(Token first) {
    const TK kind = first.kind;
    std::string joined = std::move(first.value.text);
    advance();
    while (current_.kind == TK::kText || current_.kind == TK::kBytes) {
      if (current_.kind != kind) return std::nullopt;  // texts and byte texts do not mix
      joined += current_.value.text;
      advance();
    }
    return Node{kind == TK::kText ? Value::from_text(std::move(joined)) : Value::from_bytes(std::move(joined)),
                Shape::kOther};
  }

  bool open() {
    // Every recursion of the parser passes through here, so this limit also bounds its stack use.
    // The depth rises before advance() so that the token after the bracket is already read as
    // inside it.
    if (++depth_ > kMaxLiteralNesting) return false;
    advance();
    return true;
  }

  bool close(char symbol) {
    if (current_.kind != TK::kClose || current_.symbol != symbol) return false;
    // Lowered before advance(), so the token after the outermost bracket is read as outside, where
    // the lexer is told no bracket is open.
    --depth_;
    advance();
    return true;
  }

  // Parentheses change nothing around one operand; with a comma they make a tuple.
  std::optional<Node> parenthesised() {
    if (!open()) return std::nullopt;
    if (current_.kind == TK::kClose) {
      if (!close(')')) return std::nullopt;
      return Node{Value::tuple({}), Shape::kOther};
    }
    // The inner shape passes through unchanged, so -(1) is accepted like -1.
    auto node = expression_list(true);
    if (!node || !close(')')) return std::nullopt;
    return node;
  }

  // Operands up to `closing`, separated by commas, a last comma allowed.
  std::optional<std::vector<Value>> items_until(char closing) {
    std::vector<Value> items;
    while (!(current_.kind == TK::kClose && current_.symbol == closing)) {
      auto item = value_operand();
      if (!item) return std::nullopt;
      items.push_back(std::move(*item));
      // Without a comma the list must end here, and close() refuses anything but `closing`. For
      // `[,]` the operand itself fails.
      if (current_.kind != TK::kComma) break;
      advance();
    }
    if (!close(closing)) return std::nullopt;
    return items;
  }

  std::optional<Node> list() {
    if (!open()) return std::nullopt;
    auto items = items_until(']');
    if (!items) return std::nullopt;
    return Node{Value::list(std::move(*items)), Shape::kOther};
  }

  std::optional<Node> braces() {
    if (!open()) return std::nullopt;
    if (current_.kind == TK::kClose) {
      if (!close('}')) return std::nullopt;
      return Node{Value::dict({}), Shape::kOther};
    }
    auto first = value_operand();
    if (!first) return std::nullopt;
    // Only the token after the first operand tells a set from a dict; empty braces were already
    // taken as a dict.
    if (current_.kind != TK::kColon) return set_rest(std::move(*first));
    return dict_rest(std::move(*first));
  }

  std::optional<Node> set_rest(Value first) {
    std::vector<Value> elements;
    elements.push_back(std::move(first));
    if (current_.kind == TK::kComma) {
      advance();
      // Consumes the closing brace itself, unlike the path without a comma. For {1,} it finds the
      // brace at once and returns no further items.
      auto rest = items_until('}');
      if (!rest) return std::nullopt;
      for (auto& element : *rest) elements.push_back(std::move(element));
    } else if (!close('}')) {
      return std::nullopt;
    }
    auto set = make_set(std::move(elements));
    if (!set) return std::nullopt;
    return Node{std::move(*set), Shape::kOther};
  }

  std::optional<Node> dict_rest(Value first_key) {
    std::vector<std::pair<Value, Value>> pairs;
    Value key = std::move(first_key);
    // Each round starts with a key already read and current_ expected at its colon, so {1: 2, 3}
    // fails at the top of the second round.
    for (;;) {
      if (current_.kind != TK::kColon) return std::nullopt;
      advance();
      auto value = value_operand();
      if (!value) return std::nullopt;
      pairs.emplace_back(std::move(key), std::move(*value));
      if (current_.kind != TK::kComma) break;
      advance();
      // Any closing bracket ends the loop after a trailing comma; close() then checks that it is a
      // brace.
      if (current_.kind == TK::kClose) break;
      auto next_key = value_operand();
      if (!next_key) return std::nullopt;
      key = std::move(*next_key);
    }
    if (!close('}')) return std::nullopt;
    auto dict = make_dict(std::move(pairs));
    if (!dict) return std::nullopt;
    return Node{std::move(*dict), Shape::kOther};
  }

  LiteralLexer lexer_;
  Token current_;
  // Number of brackets now open; it serves both the nesting limit and the flag passed to the
  // lexer.
  int depth_ = 0;
};

}  // namespace

std::optional<Value> read_literal(std::string_view text) {
  // Python reads source text up to a NUL and no further; such a text is no literal.
  if (text.find('\0') != std::string_view::npos || text.find('\r') != std::string_view::npos) return std::nullopt;
  return Parser(text).parse();
}

Value value_from_text(std::string text) {
  auto literal = read_literal(text);
  // `text` was only viewed by read_literal, so it is still whole and can be moved into the result
  // when no literal was found.
  return literal ? std::move(*literal) : Value::from_text(std::move(text));
}

}  // namespace zelvo::config
