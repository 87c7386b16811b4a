#include "config/literal/literal_numbers.h"

#include "text/digit_value.h"
#include "config/literal/radix_conversion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zelvo::config {
namespace {

// Digits of `base` with single underscores between them, from `position`;
// `leading_underscore` allows one before the first digit (after a prefix).
// Returns false when no digit is there or an underscore is not followed by one.
bool take_digits(std::string_view text, std::size_t& position, int base, bool leading_underscore) {
  bool any = false;
  for (;;) {
    std::size_t at = position;
    if (at < text.size() && text[at] == '_') {
      if (!any && !leading_underscore) return false;
      ++at;
    }
    // A whole run of digits at once: numbers rarely hold underscores.
    const std::size_t run = at;
    while (at < text.size() && text::digit_value(text[at]) < base) ++at;
    if (at == run) return run == position && any;  // false after a trailing underscore
    position = at;
    any = true;
  }
}

std::size_t prefixed_length(std::string_view text) {
  const char marker = static_cast<char>(text[1] | 0x20);
  const int base = marker == 'x' ? 16 : marker == 'o' ? 8 : 2;
  std::size_t position = 2;
  return take_digits(text, position, base, true) ? position : 0;
}

std::string without_underscores(std::string_view spelling) {
  std::string out;
  out.reserve(spelling.size());
  for (const char c : spelling) {
    if (c != '_') out += c;
  }
  return out;
}

// A decimal floating-point spelling (no underscores) as the nearest double;
// beyond the range of doubles it is infinity or zero, as in Python.
double parse_double(std::string_view spelling) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(spelling.data(), spelling.data() + spelling.size(), value);
  if (error != std::errc::result_out_of_range) return value;
  // Out of range: decide by the decimal exponent of the first significant digit.
  const std::string text(spelling);
  const std::size_t e = text.find_first_of("eE");
  const std::string mantissa = text.substr(0, e);
  long long exponent = 0;
  if (e != std::string::npos) {
    const std::string power = text.substr(e + 1);
    // A huge exponent saturates; its sign is all that matters then.
    exponent = power.size() > 12 ? (power[0] == '-' ? -1000000000000LL : 1000000000000LL) : std::stoll(power);
  }
  const std::size_t point = mantissa.find('.');
  const std::size_t first = mantissa.find_first_of("123456789");
  const long long integer_digits = static_cast<long long>(point == std::string::npos ? mantissa.size() : point);
  const long long position = static_cast<long long>(first) < integer_digits
                                 ? integer_digits - static_cast<long long>(first)
                                 : integer_digits - static_cast<long long>(first) + 1;
  return position + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

}  // namespace

std::size_t number_length(std::string_view text) {
  if (text.size() >= 2 && text[0] == '0') {
    const char marker = static_cast<char>(text[1] | 0x20);
    if (marker == 'x' || marker == 'o' || marker == 'b') return prefixed_length(text);
  }
  std::size_t position = 0;
  const bool has_integer_part = take_digits(text, position, 10, false);
  if (!has_integer_part && position != 0) return 0;
  bool is_integer = true;
  if (position < text.size() && text[position] == '.') {
    ++position;
    is_integer = false;
    std::size_t fraction = position;
    if (!take_digits(text, fraction, 10, false)) {
      if (fraction != position || !has_integer_part) return 0;
    }
    position = fraction;
  }
  if (!has_integer_part && is_integer) return 0;
  if (position < text.size() && (text[position] == 'e' || text[position] == 'E')) {
    std::size_t at = position + 1;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (!take_digits(text, at, 10, false)) return 0;
    position = at;
    is_integer = false;
  }
  if (position < text.size() && (text[position] == 'j' || text[position] == 'J')) return position + 1;
  if (is_integer) {
    // Decimal integers may not start with 0 unless they are all zeros (an
    // integer part starts with a digit, underscores come only between them).
    const std::string_view integer = text.substr(0, position);
    if (text[0] == '0' && std::any_of(integer.begin(), integer.end(), [](char c) { return c >= '1' && c <= '9'; })) {
      return 0;
    }
  }
  return position;
}

void number_value(std::string_view spelling, Value& out) {
  std::string without;  // only spellings with underscores need a copy
  std::string_view clean = spelling;
  if (spelling.find('_') != std::string_view::npos) {
    without = without_underscores(spelling);
    clean = without;
  }
  if (clean.size() >= 2 && clean[0] == '0') {
    const char marker = static_cast<char>(clean[1] | 0x20);
    const int base = marker == 'x' ? 16 : marker == 'o' ? 8 : marker == 'b' ? 2 : 0;
    if (base != 0) {
      out.set_integer(Integer::from_decimal(false, digits_in_decimal(clean.substr(2), base)));
      return;
    }
  }
  const char last = clean.back();
  if (last == 'j' || last == 'J') {
    out.kind = Value::Kind::kComplex;
    out.real = 0.0;
    out.imag = parse_double(clean.substr(0, clean.size() - 1));
  } else if (std::any_of(clean.begin(), clean.end(), [](char c) { return c == '.' || c == 'e' || c == 'E'; })) {
    // (any_of rather than find_first_of, which runs memchr over the set for every byte)
    out.kind = Value::Kind::kFloat;
    out.real = parse_double(clean);
  } else {
    out.set_integer(Integer::from_decimal(false, clean));
  }
}

std::optional<double> integer_to_double(const Integer& integer) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(integer.digits.data(), integer.digits.data() + integer.digits.size(), value);
  if (error != std::errc{} || std::isinf(value)) return std::nullopt;
  return integer.negative ? -value : value;
}

}  // namespace zelvo::config
