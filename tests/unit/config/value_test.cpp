/*
 * Pins down how configuration values are printed, compared, hashed and tested for truth, with
 * Python's behaviour as the model. Values are built through the factory functions of Value, then
 * passed to text_form, float_form or quoted_form, or to the equality, hash and truth functions.
 * Tables of cases feed the float and quoting tests, so a new case needs only a new entry there.
 */
#include "config/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "config/value_equality.h"

namespace zelvo::config {
namespace {

TEST(TextForm, Scalars) {
  EXPECT_EQ(text_form(Value::from_bool(true)), "True");
  EXPECT_EQ(text_form(Value::from_bool(false)), "False");
  EXPECT_EQ(text_form(Value::from_int(-42)), "-42");
  // Leading zeros are dropped, and the number is far beyond 64 bits, so its digits must survive
  // without passing through a machine integer.
  EXPECT_EQ(text_form(Value::from_integer(Integer::from_decimal(true, "000123456789012345678901234567890"))),
            "-123456789012345678901234567890");
  // The sign flag is set here, yet zero prints without a minus.
  EXPECT_EQ(text_form(Value::from_integer(Integer::from_decimal(true, "000"))), "0");
  EXPECT_EQ(text_form(Value::from_text("eth0")), "eth0");
  EXPECT_EQ(text_form(Value::none()), "None");
  EXPECT_EQ(text_form(Value::ellipsis()), "Ellipsis");
  // The explicit length 5 is needed because the bytes include a NUL, at which a plain C string
  // would end. The single quote among the bytes makes the form use double quotes.
  EXPECT_EQ(text_form(Value::from_bytes(std::string("a'\0\x80\\", 5))), R"(b"a'\x00\x80\\")");
  EXPECT_EQ(text_form(Value::from_complex(0.0, 2.0)), "2j");
  // A real part of 0.0 is left out, as in "2j" above, but -0.0 is printed with its sign and brings
  // the brackets with it.
  EXPECT_EQ(text_form(Value::from_complex(-0.0, -1.0)), "(-0-1j)");
  EXPECT_EQ(text_form(Value::from_complex(1e16, 0.5)), "(1e+16+0.5j)");
}

struct FloatCase {
  double value;
  const char* text;
};

class FloatForm : public testing::TestWithParam<FloatCase> {};

TEST_P(FloatForm, IsShortestWithPythonsExponentRule) { EXPECT_EQ(float_form(GetParam().value), GetParam().text); }

// The pairs sit on both sides of each switch to exponents: 9999999999999998.0 is written out but
// 1e16 is not, and 0.0001 is written out but 2.5e-05 is not. The sum 0.1 + 0.2 needs 17
// significant digits to read back as the same double.
INSTANTIATE_TEST_SUITE_P(Values, FloatForm, testing::Values(
    FloatCase{1.0, "1.0"}, FloatCase{0.5, "0.5"}, FloatCase{1000.0, "1000.0"}, FloatCase{1e16, "1e+16"},
    FloatCase{9999999999999998.0, "9999999999999998.0"}, FloatCase{2.5e-05, "2.5e-05"}, FloatCase{0.0001, "0.0001"},
    FloatCase{0.1 + 0.2, "0.30000000000000004"}, FloatCase{-0.0, "-0.0"}, FloatCase{0.0, "0.0"},
    FloatCase{1e300, "1e+300"}, FloatCase{1.5e-300, "1.5e-300"}, FloatCase{5e-324, "5e-324"},
    FloatCase{123456789.125, "123456789.125"}, FloatCase{std::numeric_limits<double>::infinity(), "inf"},
    FloatCase{-std::numeric_limits<double>::infinity(), "-inf"}, FloatCase{std::nan(""), "nan"}));

TEST(TextForm, Collections) {
  EXPECT_EQ(text_form(Value::int_list({2, 3})), "[2, 3]");
  EXPECT_EQ(text_form(Value::text_list({"0000:3b:00.0", "0000:3b:00.1"})), "['0000:3b:00.0', '0000:3b:00.1']");
  EXPECT_EQ(text_form(Value::list({})), "[]");
  // The trailing comma tells a tuple of one from a bracketed value.
  EXPECT_EQ(text_form(Value::tuple({Value::from_int(5)})), "(5,)");
  EXPECT_EQ(text_form(Value::tuple({})), "()");
  // An empty set cannot print as "{}", because that is the empty dict.
  EXPECT_EQ(text_form(Value::set({})), "set()");
  // Text is quoted inside a collection, though text_form prints it bare at the top level.
  EXPECT_EQ(text_form(Value::set({Value::from_text("a")})), "{'a'}");
  EXPECT_EQ(text_form(Value::dict({{Value::from_text("k"), Value::list({Value::none(), Value::from_float(1.0)})}})),
            "{'k': [None, 1.0]}");
  EXPECT_EQ(text_form(Value::dict({})), "{}");
}

struct QuoteCase {
  const char* text;
  const char* quoted;
};

class QuotedForm : public testing::TestWithParam<QuoteCase> {};

TEST_P(QuotedForm, MatchesPythonRepr) { EXPECT_EQ(quoted_form(GetParam().text), GetParam().quoted); }

INSTANTIATE_TEST_SUITE_P(Texts, QuotedForm, testing::Values(
    QuoteCase{"eth0", "'eth0'"}, QuoteCase{"it's", R"("it's")"}, QuoteCase{R"(it's "x")", R"('it\'s "x"')"},
    QuoteCase{"say \"x\"", R"('say "x"')"}, QuoteCase{"a\\b", R"('a\\b')"}, QuoteCase{"\n\r\t", R"('\n\r\t')"},
    QuoteCase{"\x01\x7f", R"('\x01\x7f')"}, QuoteCase{"\xc2\x85\xc2\xa0\xc2\xad", R"('\x85\xa0\xad')"},
    QuoteCase{"\u2028\u200b\ue000", R"('\u2028\u200b\ue000')"}, QuoteCase{"\U000F0000\U000E0001", R"('\U000f0000\U000e0001')"},
    QuoteCase{"\xed\xa0\x80", R"('\ud800')"}, QuoteCase{"é€😀가 ", "'é€😀가 '"}, QuoteCase{"\u3000", R"('\u3000')"},
    QuoteCase{"\u0378", R"('\u0378')"}, QuoteCase{"", "''"}));

TEST(PythonEquality, NumbersCompareByValueAcrossKinds) {
  const Value one = Value::from_int(1);
  EXPECT_TRUE(python_equal(one, Value::from_bool(true)));
  EXPECT_TRUE(python_equal(one, Value::from_float(1.0)));
  EXPECT_TRUE(python_equal(one, Value::from_complex(1.0, 0.0)));
  EXPECT_FALSE(python_equal(one, Value::from_complex(1.0, 1.0)));
  EXPECT_FALSE(python_equal(one, Value::from_text("1")));
  // Text and bytes differ even when they hold the same characters.
  EXPECT_FALSE(python_equal(Value::from_text("a"), Value::from_bytes("a")));
  EXPECT_TRUE(python_equal(Value::from_float(-0.0), Value::from_int(0)));
  // Exact beyond 2**53: 9007199254740993 is no double.
  const Value big = Value::from_integer(Integer::from_decimal(false, "9007199254740993"));
  // As a double the integer would round to 9007199254740992 and seem equal, so the comparison must
  // not convert it.
  EXPECT_FALSE(python_equal(big, Value::from_float(9007199254740992.0)));
  EXPECT_TRUE(python_equal(Value::from_integer(Integer::from_decimal(false, "9007199254740992")),
                           Value::from_float(9007199254740992.0)));
  // Values that compare equal must hash equal whatever their kind, or a hashed lookup would miss
  // them.
  EXPECT_EQ(python_hash(Value::from_int(1)), python_hash(Value::from_float(1.0)));
  EXPECT_EQ(python_hash(Value::from_bool(false)), python_hash(Value::from_complex(-0.0, 0.0)));
  EXPECT_TRUE(python_equal(Value::tuple({one, Value::from_text("a")}), Value::tuple({Value::from_float(1.0), Value::from_text("a")})));
}

TEST(PythonEquality, HashableValuesHoldNoListSetOrDict) {
  EXPECT_TRUE(is_hashable(Value::tuple({Value::from_int(1), Value::tuple({})})));
  // A tuple is hashable only if its members are, so the check has to descend into them.
  EXPECT_FALSE(is_hashable(Value::tuple({Value::from_int(1), Value::list({})})));
  EXPECT_FALSE(is_hashable(Value::set({})));
  EXPECT_FALSE(is_hashable(Value::dict({})));
}

TEST(Truth, FalseZeroEmptyAndNoneAreFalse) {
  EXPECT_FALSE(is_true(Value::none()));
  EXPECT_FALSE(is_true(Value::from_int(0)));
  EXPECT_FALSE(is_true(Value::from_text("")));
  EXPECT_FALSE(is_true(Value::list({})));
  // Any text that isn't empty is true, whatever it spells.
  EXPECT_TRUE(is_true(Value::from_text("False")));
  EXPECT_TRUE(is_true(Value::from_integer(Integer::from_decimal(false, "100000000000000000000000"))));
}

}  // namespace
}  // namespace zelvo::config
