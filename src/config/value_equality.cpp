/*
 * Compares and hashes values so that numbers of different kinds match when they are mathematically
 * equal, as in Python. Each number is reduced to a Real, holding an exact Integer where possible,
 * and an imaginary part. Equality and hashing both start from this reduction, so equal numbers get
 * equal hashes; a change to one must be matched in the other.
 */
#include "config/value_equality.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

namespace zelvo::config {
namespace {

using Kind = Value::Kind;

bool is_number(const Value& v) {
  return v.kind == Kind::kBool || v.kind == Kind::kInt || v.kind == Kind::kFloat || v.kind == Kind::kComplex;
}

// The exact integer a double holds, when it holds one.
std::optional<Integer> integral_value(double d) {
  // NaN, infinities and fractions have no exact integer and stay doubles.
  if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
  // The largest double has 309 digits before the point, so the buffer holds any of them in full.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(d), std::chars_format::fixed, 0);
  return Integer::from_decimal(d < 0, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

// A real number as Python compares it: an exact integer, or a double that is
// not one.
struct Real {
  std::optional<Integer> integer;
  double real = 0.0;
};

// Integers are not converted to double, which would round: 9007199254740993 must differ from
// 9007199254740992.0.
Real real_part(const Value& v) {
  switch (v.kind) {
    case Kind::kBool: return {Integer::from_int64(v.boolean ? 1 : 0), 0.0};
    case Kind::kInt: return {v.integer(), 0.0};
    default: {
      auto integer = integral_value(v.real);
      return {std::move(integer), v.real};
    }
  }
}

bool reals_equal(const Real& a, const Real& b) {
  if (a.integer && b.integer) return *a.integer == *b.integer;
  // An integer cannot equal a double that has no integral value.
  if (a.integer || b.integer) return false;
  return a.real == b.real;
}

double imaginary_part(const Value& v) { return v.kind == Kind::kComplex ? v.imag : 0.0; }

bool numbers_equal(const Value& a, const Value& b) {
  return imaginary_part(a) == imaginary_part(b) && reals_equal(real_part(a), real_part(b));
}

std::size_t mix(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

std::size_t hash_double(double d) {
  if (d == 0.0) d = 0.0;  // -0.0 equals 0.0
  unsigned long long bits = 0;
  std::memcpy(&bits, &d, sizeof bits);
  return std::hash<unsigned long long>{}(bits);
}

std::size_t hash_number(const Value& v) {
  const Real real = real_part(v);
  // Hashing the decimal digits gives true, 1 and 1.0 the same hash, that of "1".
  std::size_t seed = real.integer ? std::hash<std::string>{}(real.integer->decimal()) : hash_double(real.real);
  // A zero imaginary part adds nothing, so the complex 1+0j hashes like 1.
  if (imaginary_part(v) != 0.0) seed = mix(seed, hash_double(imaginary_part(v)));
  return seed;
}

}  // namespace

bool is_hashable(const Value& value) {
  switch (value.kind) {
    case Kind::kList:
    case Kind::kSet:
    case Kind::kDict: return false;
    case Kind::kTuple:
      // A tuple is hashable only if its items are, at any depth; an empty one is.
      for (const Value& item : value.items) {
        if (!is_hashable(item)) return false;
      }
      return true;
    default: return true;
  }
}

bool python_equal(const Value& a, const Value& b) {
  // Numbers are handled before the kinds are compared, since a bool may equal an int or a float.
  if (is_number(a) && is_number(b)) return numbers_equal(a, b);
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Kind::kText:
    case Kind::kBytes: return a.text == b.text;
    case Kind::kList:
    case Kind::kTuple:
    case Kind::kSet: {
      if (a.items.size() != b.items.size()) return false;
      for (std::size_t i = 0; i < a.items.size(); ++i) {
        if (!python_equal(a.items[i], b.items[i])) return false;
      }
      return true;
    }
    case Kind::kDict: {
      if (a.entry_count() != b.entry_count()) return false;
      for (std::size_t i = 0; i < a.entry_count(); ++i) {
        if (!python_equal(a.key_at(i), b.key_at(i)) || !python_equal(a.value_at(i), b.value_at(i))) return false;
      }
      return true;
    }
    default: return true;  // None, the ellipsis
  }
}

std::size_t python_hash(const Value& value) {
  if (is_number(value)) return hash_number(value);
  std::size_t seed = static_cast<std::size_t>(value.kind);
  switch (value.kind) {
    case Kind::kText:
    case Kind::kBytes: return mix(seed, std::hash<std::string>{}(value.text));
    case Kind::kTuple:
      // Items are mixed in order through python_hash, so (1,) and (1.0,) agree.
      for (const Value& item : value.items) seed = mix(seed, python_hash(item));
      return seed;
    // Unhashable kinds end here with the kind alone, whatever they contain; is_hashable tells them
    // apart beforehand.
    default: return seed;
  }
}

}  // namespace zelvo::config
