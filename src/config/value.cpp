/*
 * Builds configuration values of each kind and writes them as text in the manner of Python's repr.
 * The factories fill the fields their kind uses and leave the others at their defaults. Integers
 * made here carry digits without leading zeros, which lets zero be recognised by its text alone.
 * text_form chooses the notation by kind; collections pass their items through element_form, which
 * quotes texts and sends other kinds back to text_form, so nesting is handled by recursion. A text
 * is therefore bare at the top level but quoted inside a collection.
 */
#include "config/value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "text/unicode_props.h"
#include "text/utf8.h"

namespace zelvo::config {

#if defined(__GLIBCXX__) && defined(__x86_64__)
// Every key of a record holds at least one Value; keep it from growing unnoticed.
static_assert(sizeof(Value) == 80);
#endif

// Splits the number into sign and magnitude: -5 becomes a set sign and "5", and zero becomes "0"
// without a sign.
Integer Integer::from_int64(long long value) {
  Integer result;
  result.negative = value < 0;
  // Work in unsigned so that the smallest 64-bit value has a magnitude too.
  unsigned long long magnitude = result.negative ? 0ULL - static_cast<unsigned long long>(value)
                                                 : static_cast<unsigned long long>(value);
  result.digits = std::to_string(magnitude);
  return result;
}

Integer Integer::from_decimal(bool negative, std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  Integer result;
  // Empty input or zeros alone leave the default Integer, so "-000" loses its sign; "007" with a
  // sign becomes -7.
  if (first == std::string_view::npos) return result;
  result.negative = negative;
  result.digits = std::string(digits.substr(first));
  return result;
}

std::optional<long long> Integer::to_int64() const {
  unsigned long long magnitude = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  // Too many digits for an unsigned 64-bit magnitude give an error, and the end test refuses text
  // that is not digits throughout.
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  constexpr unsigned long long kMax = 9223372036854775807ULL;
  if (!negative) {
    if (magnitude > kMax) return std::nullopt;
    return static_cast<long long>(magnitude);
  }
  if (magnitude > kMax + 1) return std::nullopt;
  // The magnitude 9223372036854775808 does not fit a positive long long, so the smallest value is
  // reached by a subtraction instead of a negation.
  if (magnitude == kMax + 1) return -static_cast<long long>(kMax) - 1;
  return -static_cast<long long>(magnitude);
}

std::string Integer::decimal() const { return (negative && digits != "0" ? "-" : "") + digits; }

Value Value::from_bool(bool b) {
  Value v;
  v.kind = Kind::kBool;
  v.boolean = b;
  return v;
}
Value Value::from_int(long long i) { return from_integer(Integer::from_int64(i)); }
Value Value::from_integer(Integer i) {
  Value v;
  v.set_integer(std::move(i));
  return v;
}
Value Value::from_float(double d) {
  Value v;
  v.kind = Kind::kFloat;
  v.real = d;
  return v;
}
Value Value::from_complex(double re, double im) {
  Value v;
  v.kind = Kind::kComplex;
  v.real = re;
  v.imag = im;
  return v;
}
Value Value::from_text(std::string s) {
  Value v;
  v.kind = Kind::kText;
  v.text = std::move(s);
  return v;
}
Value Value::from_bytes(std::string s) {
  Value v;
  v.kind = Kind::kBytes;
  v.text = std::move(s);
  return v;
}
Value Value::ellipsis() {
  Value v;
  v.kind = Kind::kEllipsis;
  return v;
}
Value Value::list(std::vector<Value> items) {
  Value v;
  v.kind = Kind::kList;
  v.items = std::move(items);
  return v;
}
Value Value::tuple(std::vector<Value> items) {
  Value v = list(std::move(items));
  v.kind = Kind::kTuple;
  return v;
}
// Items keep the order given and are not checked for duplicates here.
Value Value::set(std::vector<Value> items) {
  Value v = list(std::move(items));
  v.kind = Kind::kSet;
  return v;
}
// Flattens the pairs into alternating items, so n entries take 2n places; key_at and value_at rely
// on this layout. Repeated keys are not merged.
Value Value::dict(std::vector<std::pair<Value, Value>> entries) {
  Value v;
  v.kind = Kind::kDict;
  v.items.reserve(entries.size() * 2);
  for (auto& [key, value] : entries) {
    v.items.push_back(std::move(key));
    v.items.push_back(std::move(value));
  }
  return v;
}
Value Value::int_list(const std::vector<int>& numbers) {
  std::vector<Value> items;
  items.reserve(numbers.size());
  for (const int n : numbers) items.push_back(from_int(n));
  return list(std::move(items));
}
Value Value::text_list(const std::vector<std::string>& texts) {
  std::vector<Value> items;
  items.reserve(texts.size());
  for (const auto& t : texts) items.push_back(from_text(t));
  return list(std::move(items));
}

bool is_true(const Value& value) {
  using Kind = Value::Kind;
  switch (value.kind) {
    case Kind::kNone: return false;
    case Kind::kBool: return value.boolean;
    // Relies on zero being held as exactly "0"; digits such as "00" would count as true.
    case Kind::kInt: return value.text != "0";
    // NaN differs from 0.0 and so is true, while -0.0 equals it and is false.
    case Kind::kFloat: return value.real != 0.0;
    case Kind::kComplex: return value.real != 0.0 || value.imag != 0.0;
    case Kind::kText:
    case Kind::kBytes: return !value.text.empty();
    case Kind::kEllipsis: return true;
    case Kind::kList:
    case Kind::kTuple:
    case Kind::kSet: return !value.items.empty();
    case Kind::kDict: return !value.items.empty();
  }
  return false;
}

namespace {

// Shortest round-trip digits of |d| and the position of the decimal point:
// |d| = 0.DIGITS x 10^point.
void shortest_digits(double d, std::string& digits, int& point) {
  // Enough room: the shortest form has at most 17 digits, a point and a short exponent.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(d), std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e = text.find('e');
  digits.clear();
  for (const char c : text.substr(0, e)) {
    if (c != '.') digits += c;
  }
  // Scientific form has the point after the first digit, while 0.DIGITS has it before, hence the
  // added 1: 12.5 prints as 1.25e+01 and gives "125" with point 2.
  point = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
}

// Python's repr of a float; `add_dot_zero` is false inside complex numbers.
std::string real_form(double d, bool add_dot_zero) {
  // NaN and infinity are answered first because their text has no exponent for shortest_digits to
  // split at.
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
  std::string digits;
  int point = 0;
  shortest_digits(d, digits, point);
  // The sign bit is read because -0.0 < 0 is false, yet its form is "-0.0".
  std::string out = std::signbit(d) ? "-" : "";
  if (d == 0.0) return out + (add_dot_zero ? "0.0" : "0");
  const int count = static_cast<int>(digits.size());
  // Exponent form starts at 1e16 (point 17) and at 0.0001's lower neighbours: 0.0001 has point -3
  // and stays plain, 0.00001 has point -4 and becomes 1e-05.
  if (point > 16 || point <= -4) {
    out += digits[0];
    if (count > 1) out += "." + digits.substr(1);
    const int exponent = point - 1;
    out += exponent < 0 ? "e-" : "e+";
    const int magnitude = std::abs(exponent);
    // The exponent has at least two digits.
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
  } else if (point <= 0) {
    // 0.00025 has digits "25" and point -3, so three zeros go between the point and the digits.
    out += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (point >= count) {
    // 1500 has digits "15" and point 4, so two zeros are appended, giving "1500.0" or, inside a
    // complex number, "1500".
    out += digits + std::string(static_cast<std::size_t>(point - count), '0');
    if (add_dot_zero) out += ".0";
  } else {
    out += digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

std::string complex_form(double re, double im) {
  // A positive zero real part is dropped, giving "2j"; a negative zero is kept, giving "(-0+2j)".
  if (re == 0.0 && !std::signbit(re)) return real_form(im, false) + "j";
  std::string imag = real_form(im, false);
  // The imaginary part needs a sign to join it to the real part; a negative one brings its own.
  if (imag[0] != '-') imag = "+" + imag;
  return "(" + real_form(re, false) + imag + "j)";
}

// Writes exactly `width` hexadecimal digits, highest first: 0x1b with width 2 uses shifts 4 and 0
// and gives 1, then b.
void append_hex(std::string& out, char escape, unsigned long code, int width) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '\\';
  out += escape;
  for (int shift = (width - 1) * 4; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xFU];
}

std::string bytes_form(std::string_view bytes) {
  const bool has_single = bytes.find('\'') != std::string_view::npos;
  const bool has_double = bytes.find('"') != std::string_view::npos;
  // Double quotes are chosen only when the bytes hold a single quote and no double one; otherwise
  // single quotes are used and any inside are escaped.
  const char quote = (has_single && !has_double) ? '"' : '\'';
  std::string out = "b";
  out += quote;
  for (const char c : bytes) {
    // Plain char may be signed, so the range tests below need the unsigned value.
    const auto byte = static_cast<unsigned char>(c);
    if (c == quote || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte >= 0x7F) {
      append_hex(out, 'x', byte, 2);
    } else {
      out += c;
    }
  }
  out += quote;
  return out;
}

std::string element_form(const Value& value) {
  return value.kind == Value::Kind::kText ? quoted_form(value.text) : text_form(value);
}

std::string join_items(const std::vector<Value>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    out += element_form(items[i]);
  }
  return out;
}

}  // namespace

std::string float_form(double d) { return real_form(d, true); }

std::string text_form(const Value& value) {
  using Kind = Value::Kind;
  switch (value.kind) {
    case Kind::kNone: return "None";
    case Kind::kBool: return value.boolean ? "True" : "False";
    case Kind::kInt: return value.integer().decimal();
    case Kind::kFloat: return float_form(value.real);
    case Kind::kComplex: return complex_form(value.real, value.imag);
    case Kind::kText: return value.text;
    case Kind::kBytes: return bytes_form(value.text);
    case Kind::kEllipsis: return "Ellipsis";
    case Kind::kList: return "[" + join_items(value.items) + "]";
    case Kind::kTuple:
      // The trailing comma tells a one-item tuple from a value in parentheses.
      if (value.items.size() == 1) return "(" + element_form(value.items[0]) + ",)";
      return "(" + join_items(value.items) + ")";
    case Kind::kSet:
      // Empty braces would read as an empty dict.
      if (value.items.empty()) return "set()";
      return "{" + join_items(value.items) + "}";
    case Kind::kDict: {
      std::string out = "{";
      for (std::size_t i = 0; i < value.entry_count(); ++i) {
        if (i > 0) out += ", ";
        out += element_form(value.key_at(i)) + ": " + element_form(value.value_at(i));
      }
      return out + "}";
    }
  }
  return {};
}

std::string quoted_form(std::string_view text) {
  const bool has_single = text.find('\'') != std::string_view::npos;
  const bool has_double = text.find('"') != std::string_view::npos;
  const char quote = (has_single && !has_double) ? '"' : '\'';
  std::string out(1, quote);
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    // Decoding advances `i` past the character, while `start` keeps its first byte for copying.
    const char32_t code = text::decode_utf8(text, i);
    const char c = text[start];
    if (code == static_cast<char32_t>(quote) || code == U'\\') {
      out += '\\';
      out += c;
    } else if (code == U'\t') {
      out += "\\t";
    } else if (code == U'\n') {
      out += "\\n";
    } else if (code == U'\r') {
      out += "\\r";
    } else if (code < 0x80) {
      if (code < 0x20 || code == 0x7F) {
        append_hex(out, 'x', code, 2);
      } else {
        out += c;
      }
    } else if (text::is_printable(code)) {
      // Copies the character's original bytes rather than encoding the code again.
      out.append(text.substr(start, i - start));
    } else if (code <= 0xFF) {
      append_hex(out, 'x', code, 2);
    } else if (code <= 0xFFFF) {
      append_hex(out, 'u', code, 4);
    } else {
      append_hex(out, 'U', code, 8);
    }
  }
  out += quote;
  return out;
}

}  // namespace zelvo::config
