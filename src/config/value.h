#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelvo::config {

// An integer of any size. Values that fit in 64 bits and larger ones are held
// the same way, exactly, as a sign and decimal digits.
struct Integer {
  bool negative = false;
  std::string digits = "0";  // decimal magnitude, no leading zeros

  static Integer from_int64(long long value);
  // From a sign and decimal digits (leading zeros allowed); zero is never negative.
  static Integer from_decimal(bool negative, std::string_view digits);
  // The value when it fits in 64 bits.
  std::optional<long long> to_int64() const;
  // "-" before a negative number, then the digits.
  std::string decimal() const;

  friend bool operator==(const Integer&, const Integer&) = default;
};

// A value of the configuration record: anything the literal notation can
// express, or a raw text when the file's text was not a literal.
//
// One layout serves every kind (80 bytes): a record of 100,000 keys holds
// several Values per key, so the size of this struct decides how much memory
// a large file takes and how long reading it spends on fresh pages.
struct Value {
  enum class Kind : unsigned char { kNone, kBool, kInt, kFloat, kComplex, kText, kBytes, kEllipsis, kList, kTuple, kSet, kDict };

  Kind kind = Kind::kNone;
  bool boolean = false;   // kBool
  bool negative = false;  // kInt: the sign; zero is never negative
  double real = 0.0;      // kFloat, and the real part of kComplex
  double imag = 0.0;      // the imaginary part of kComplex
  // kText (UTF-8), kBytes (raw bytes), kInt (decimal magnitude, no leading zeros)
  std::string text;
  // kList, kTuple, kSet: the items; kDict: keys and values alternating, in
  // insertion order (see entry_count, key_at, value_at).
  std::vector<Value> items;

  static Value none() { return Value{}; }
  static Value from_bool(bool b);
  static Value from_int(long long i);
  static Value from_integer(Integer i);
  static Value from_float(double d);
  static Value from_complex(double re, double im);
  static Value from_text(std::string s);
  static Value from_bytes(std::string s);
  static Value ellipsis();
  static Value list(std::vector<Value> items);
  static Value tuple(std::vector<Value> items);
  static Value set(std::vector<Value> items);
  static Value dict(std::vector<std::pair<Value, Value>> entries);
  // A list of integers, as the wizard stores core selections.
  static Value int_list(const std::vector<int>& numbers);
  static Value text_list(const std::vector<std::string>& texts);

  bool is_none() const { return kind == Kind::kNone; }
  bool is_text() const { return kind == Kind::kText; }
  // A list or a tuple: what the edit rows accept as a list of values.
  bool is_sequence() const { return kind == Kind::kList || kind == Kind::kTuple; }

  // The integer a kInt value holds.
  Integer integer() const { return Integer{negative, text}; }
  // Makes this value the integer `i`.
  void set_integer(Integer i) {
    kind = Kind::kInt;
    negative = i.negative;
    text = std::move(i.digits);
  }

  // The entries of a kDict value.
  std::size_t entry_count() const { return items.size() / 2; }
  const Value& key_at(std::size_t entry) const { return items[2 * entry]; }
  const Value& value_at(std::size_t entry) const { return items[2 * entry + 1]; }

  friend bool operator==(const Value&, const Value&) = default;
};

// Truth of a value: false, zero, an empty text or collection and None are false.
bool is_true(const Value& value);

// The text form of a value: how it is written to a file and into XML texts.
std::string text_form(const Value& value);

// The quoted form of a text: how a text inside a collection is written.
std::string quoted_form(std::string_view text);

// The shortest form of a floating-point number that reads back the same.
std::string float_form(double d);

}  // namespace zelvo::config
