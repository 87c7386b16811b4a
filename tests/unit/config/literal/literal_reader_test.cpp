/*
 * Checks read_literal against Python's rules for literals, down to signed zeros, escapes and equal
 * keys. The tables feed one parameterized test: reads_as reads a text and prints the value back
 * through text_form, and the result is compared with the expected spelling, so both reading and
 * printing must be right for a row to pass. Separate tests build what a table row cannot hold
 * well: very deep nesting, long dictionaries and sets, and texts with NUL bytes. The last ones
 * also check value_from_text, which falls back to raw text where no literal is found.
 */
#include "config/literal/literal_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "config/value.h"

namespace zelvo::config {
namespace {

// The text form of what a text reads as, inside a one-element list so that
// texts show their quotes; "raw" when it is no literal.
std::string reads_as(const std::string& text) {
  const auto value = read_literal(text);
  // A literal prints inside brackets, so the bare word cannot be mistaken for one: the text 'raw'
  // in quotes would give ['raw'].
  return value ? text_form(Value::list({*value})) : "raw";
}

struct Case {
  // A C string ends at its first NUL, so texts that contain one need a std::string with an
  // explicit length and a test of their own.
  const char* text;
  const char* expected;
};

class LiteralTest : public testing::TestWithParam<Case> {};

TEST_P(LiteralTest, ReadsAsPython) { EXPECT_EQ(reads_as(GetParam().text), GetParam().expected) << GetParam().text; }

INSTANTIATE_TEST_SUITE_P(Examples, LiteralTest, testing::Values(
    Case{"True", "[True]"}, Case{"[2, 3]", "[[2, 3]]"}, Case{"5, 6", "[(5, 6)]"}, Case{"0x10", "[16]"},
    Case{"1e3", "[1000.0]"}, Case{"00", "[0]"}, Case{"'eth0'", "['eth0']"}, Case{"eth0", "raw"},
    Case{"hardware", "raw"}, Case{"true", "raw"}, Case{"007", "raw"}, Case{"0000:3b:00.0,0000:3b:00.1", "raw"},
    Case{"127 # domain", "[127]"}, Case{"eth0 # main", "raw"}, Case{"None", "[None]"}, Case{"", "raw"},
    Case{"# only a remark", "raw"}));

// An underscore may stand singly between digits or right after a base prefix. One sign is allowed,
// also before a number in parentheses, but not before one that already has a sign: -(1) reads,
// -(-1) does not. The last rows pass 64 bits, so integers must not wrap: 65 binary ones are 2^65 -
// 1.
INSTANTIATE_TEST_SUITE_P(Integers, LiteralTest, testing::Values(
    Case{"-5", "[-5]"}, Case{"+5", "[5]"}, Case{"- 5", "[-5]"}, Case{"-0", "[0]"}, Case{"0_0", "[0]"},
    Case{"0_7", "raw"}, Case{"1_000", "[1000]"}, Case{"1__0", "raw"}, Case{"1_", "raw"}, Case{"0x_1f", "[31]"},
    Case{"0XFF", "[255]"}, Case{"0o17", "[15]"}, Case{"0O8", "raw"}, Case{"0b101", "[5]"}, Case{"0b12", "raw"},
    Case{"0x", "raw"}, Case{"--1", "raw"}, Case{"+-1", "raw"}, Case{"-(1)", "[-1]"}, Case{"-(-1)", "raw"},
    Case{"-True", "raw"}, Case{"123456789012345678901234567890", "[123456789012345678901234567890]"},
    Case{"-0x10000000000000000", "[-18446744073709551616]"},
    Case{"0b11111111111111111111111111111111111111111111111111111111111111111", "[36893488147419103231]"}));

// Leading zeros that an integer may not have are fine in a float: 007.5 reads as 7.5. Values past
// the range of a double become inf or 0.0 instead of being refused. Printing turns to an exponent
// at 1e16 and below 0.0001.
INSTANTIATE_TEST_SUITE_P(Floats, LiteralTest, testing::Values(
    Case{"1.5", "[1.5]"}, Case{"1.", "[1.0]"}, Case{".5", "[0.5]"}, Case{"2.5E-3", "[0.0025]"}, Case{"1e16", "[1e+16]"},
    Case{"1e15", "[1000000000000000.0]"}, Case{"0.0001", "[0.0001]"}, Case{"0.00001", "[1e-05]"},
    Case{"-0.0", "[-0.0]"}, Case{"1e400", "[inf]"}, Case{"-1e400", "[-inf]"}, Case{"1e-400", "[0.0]"},
    Case{"007.5", "[7.5]"}, Case{"09e1", "[90.0]"}, Case{"1_0.5_5", "[10.55]"}, Case{"1e1_0", "[10000000000.0]"},
    Case{"1._5", "raw"}, Case{"1_.5", "raw"}, Case{"1e", "raw"}, Case{"1e+", "raw"}, Case{"1.e5", "[100000.0]"},
    Case{"0.1", "[0.1]"}, Case{"123456789012345678.0", "[1.2345678901234568e+17]"}, Case{"1.5.3", "raw"}));

// A sum must be a real number, then an imaginary one. Signs of zero follow from the arithmetic on
// both parts: 1-0j has the imaginary part 0 - 0 = +0, while -1j negates a real part of 0 into -0.
// The float 1e400 is inf, but an integer too large for a double cannot be converted and refuses
// the whole text.
INSTANTIATE_TEST_SUITE_P(Imaginary, LiteralTest, testing::Values(
    Case{"2j", "[2j]"}, Case{"1+2j", "[(1+2j)]"}, Case{"-1-2j", "[(-1-2j)]"}, Case{"1.5 - 0.5J", "[(1.5-0.5j)]"},
    Case{"-1j", "[(-0-1j)]"}, Case{"007j", "[7j]"}, Case{"1-0j", "[(1+0j)]"}, Case{"-0.0-0j", "[(-0+0j)]"},
    Case{"(1)+(2j)", "[(1+2j)]"}, Case{"(-1)+2j", "[(-1+2j)]"}, Case{"1+2", "raw"}, Case{"2j+1", "raw"},
    Case{"1+-2j", "raw"}, Case{"1+2j+3j", "raw"}, Case{"-(1+2j)", "raw"}, Case{"True+1j", "raw"},
    Case{"1e400+0j", "[(inf+0j)]"}, Case{"0-1e400j", "[-infj]"},
    Case{"1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000+1j", "raw"}));

INSTANTIATE_TEST_SUITE_P(Texts, LiteralTest, testing::Values(
    Case{R"('a\tb')", R"(['a\tb'])"}, Case{R"("it's")", R"(["it's"])"}, Case{R"('say "x"')", R"(['say "x"'])"},
    Case{R"('both \' and "')", R"(['both \' and "'])"}, Case{R"('\x41\101\u00e9\U0001F600')", "['AAé😀']"},
    Case{R"('\777\400')", "['ǿĀ']"}, Case{R"('\0\08')", R"(['\x00\x008'])"}, Case{R"('\q\8\ ')", R"(['\\q\\8\\ '])"},
    Case{R"('\x4')", "raw"}, Case{R"('\u12')", "raw"}, Case{R"('\U00110000')", "raw"}, Case{R"('\U0010FFFF')", R"(['\U0010ffff'])"},
    Case{R"('\N{EMPTY SET}\N{latin small letter a}\N{LF}')", R"(['∅a\n'])"}, Case{R"('\N{nbsp}')", R"(['\xa0'])"},
    Case{R"('\N{HANGUL SYLLABLE GAG}\N{CJK UNIFIED IDEOGRAPH-4E00}\N{CJK UNIFIED IDEOGRAPH-20000}')", "['각一𠀀']"},
    Case{R"('\N{hangul syllable gag}')", "raw"}, Case{R"('\N{CJK UNIFIED IDEOGRAPH-4e00}')", "raw"},
    Case{R"('\N{CJK UNIFIED IDEOGRAPH-4DC0}')", "raw"}, Case{R"('\N{TANGUT IDEOGRAPH-17000}')", "raw"},
    Case{R"('\N{NO SUCH NAME}')", "raw"}, Case{R"('\N{}')", "raw"}, Case{R"('\N')", "raw"}, Case{R"('\N{ SPACE}')", "raw"},
    Case{R"('\ud800')", R"(['\ud800'])"}, Case{R"(r'\n\'')", R"(["\\n\\'"])"}, Case{R"(R"a\b")", R"(['a\\b'])"},
    Case{R"(u'x' U"y")", "['xy']"}, Case{R"(ur'x')", "raw"}, Case{R"(f'x')", "raw"}, Case{"'a' 'b' \"c\"", "['abc']"},
    Case{"('a'\n'b')", "['ab']"}, Case{"'a'\n'b'", "raw"}, Case{"'''a\nb'''", R"(['a\nb'])"}, Case{"'a\nb'", "raw"},
    Case{"'''a'''b'''", "raw"}, Case{"''", "['']"}, Case{"'é\x01'", R"(['é\x01'])"}, Case{"'unterminated", "raw"},
    Case{"'a\\\nb'", "raw"}, Case{"'''a\\\nb'''", R"(['a\\\nb'])"}));

INSTANTIATE_TEST_SUITE_P(Bytes, LiteralTest, testing::Values(
    Case{R"(b'a\x00\777\u1234\N{LF}')", R"([b'a\x00\xff\\u1234\\N{LF}'])"}, Case{R"(Br'\x' bR"y")", R"([b'\\xy'])"},
    Case{R"(b"it's")", R"([b"it's"])"}, Case{"b'é'", "raw"}, Case{"b'a' 'b'", "raw"}, Case{"'a' b'b'", "raw"},
    Case{"bu'x'", "raw"}));

// Keys that compare equal share one entry, with the first key and the last value: {1: 'a', True:
// 'b'} is {1: 'b'}. Integers and floats must compare exactly: 9007199254740993 is 2^53 + 1, which
// a double would round to 2^53, merging two distinct keys. Lists and dictionaries are refused as
// keys, even deep inside a tuple.
INSTANTIATE_TEST_SUITE_P(Containers, LiteralTest, testing::Values(
    Case{"[]", "[[]]"}, Case{"()", "[()]"}, Case{"{}", "[{}]"}, Case{"set()", "[set()]"}, Case{"set ( )", "[set()]"},
    Case{"(set)()", "[set()]"}, Case{"set", "raw"}, Case{"set([])", "raw"}, Case{"set()()", "raw"},
    Case{"(1,)", "[(1,)]"}, Case{"1,", "[(1,)]"}, Case{"(1)", "[1]"}, Case{"((1, 2))", "[(1, 2)]"},
    Case{"[1, 2,]", "[[1, 2]]"}, Case{"{1: 2,}", "[{1: 2}]"}, Case{"{'a'}", "[{'a'}]"}, Case{"(,)", "raw"},
    Case{"[,]", "raw"}, Case{"{,}", "raw"}, Case{",", "raw"}, Case{"[1 2]", "raw"}, Case{"[1,,2]", "raw"},
    Case{"{1: 2, 3}", "raw"}, Case{"[1][0]", "raw"}, Case{"(1)(2)", "raw"}, Case{"[1, # remark\n 2]", "[[1, 2]]"},
    Case{"[1,\n\n2]", "[[1, 2]]"}, Case{"1,\n2", "raw"}, Case{"1 ,\n", "[(1,)]"}, Case{"\n1", "[1]"},
    Case{"\n 1", "raw"}, Case{"...", "[Ellipsis]"}, Case{"(...)", "[Ellipsis]"}, Case{". . .", "raw"},
    Case{"Ellipsis", "raw"}, Case{"{1: 'a', True: 'b'}", "[{1: 'b'}]"}, Case{"{1, True, 1.0}", "[{1}]"},
    Case{"{0: 'a', -0.0: 'b', 0j: 'c'}", "[{0: 'c'}]"}, Case{"{1e400: 1, 1e401: 2}", "[{inf: 2}]"},
    Case{"{9007199254740993: 1, 9007199254740992.0: 2}", "[{9007199254740993: 1, 9007199254740992.0: 2}]"},
    Case{"{(1, 2): 3, (1.0, 2): 4}", "[{(1, 2): 4}]"}, Case{"{'1': 1, 1: 2, b'1': 3}", "[{'1': 1, 1: 2, b'1': 3}]"},
    Case{"{[1]: 2}", "raw"}, Case{"{1, [2]}", "raw"}, Case{"{(1, [2]): 3}", "raw"}, Case{"{(1, {}): 3}", "raw"},
    Case{"{1: [2]}", "[{1: [2]}]"}, Case{"{frozenset(): 1}", "raw"}, Case{"[None, ..., b'', 1j]", "[[None, Ellipsis, b'', 1j]]"}));

// Several of these are valid Python expressions but no literals. In 0x1for the digits end after
// 0x1f, which leaves the operator "or".
INSTANTIATE_TEST_SUITE_P(Refused, LiteralTest, testing::Values(
    Case{"1 2", "raw"}, Case{"1if 1 else 2", "raw"}, Case{"x", "raw"}, Case{"1 < 2", "raw"}, Case{"~1", "raw"},
    Case{"1;", "raw"}, Case{"[*a]", "raw"}, Case{"{**a}", "raw"}, Case{"1 \\\n+ 2j", "raw"}, Case{"1\x0b", "raw"},
    Case{"1\r", "raw"}, Case{"é", "raw"}, Case{"1.real", "raw"}, Case{"0x1for", "raw"}));

TEST(LiteralNesting, TwoHundredBracketsAreReadAndMoreAreRefused) {
  EXPECT_TRUE(read_literal(std::string(200, '[') + std::string(200, ']')));
  EXPECT_FALSE(read_literal(std::string(201, '[') + std::string(201, ']')));
  // At this depth a reader that recursed without a limit would exhaust the stack, so parentheses
  // and signs are tried as well as lists.
  EXPECT_FALSE(read_literal(std::string(100000, '[') + std::string(100000, ']')));
  EXPECT_FALSE(read_literal(std::string(100000, '(') + "1" + std::string(100000, ')')));
  EXPECT_FALSE(read_literal(std::string(100000, '-') + "1"));
}

// Past a few elements, equal keys are found through hashes rather than by a
// scan; both must keep the first of equal keys with the last value.
TEST(LiteralDisplays, LargeDictionariesAndSetsKeepTheFirstOfEqualKeys) {
  std::string dict = "{";
  std::string set = "{";
  std::string expected_dict = "{";
  std::string expected_set = "{";
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    dict += n + ": 'a', ";
    set += n + ", ";
    // Key 1 takes 'x' from True and then 'z' from the final 1; key 3 takes 'y' from 3.0. Both keep
    // their place and integer spelling.
    expected_dict += (i > 0 ? ", " : "") + n + (i == 1 ? ": 'z'" : i == 3 ? ": 'y'" : ": 'a'");
    expected_set += (i > 0 ? ", " : "") + n;
  }
  dict += "True: 'x', 3.0: 'y', 1: 'z'}";
  // True and 3.0 equal members already there, and (1.0,) equals (1,), so just one tuple is added
  // to the forty numbers.
  set += "True, 3.0, (1,), (1.0,)}";
  expected_set += ", (1,)";
  EXPECT_EQ(reads_as(dict), "[" + expected_dict + "}]");
  EXPECT_EQ(reads_as(set), "[" + expected_set + "}]");
  // substr(1) drops the opening brace of the set, so that the unhashable [1] comes first among the
  // same elements.
  EXPECT_EQ(reads_as("{" + std::string(60, ' ') + "[1], " + set.substr(1)), "raw");
}

TEST(LiteralText, NulBytesAreNoLiteral) {
  // The length 4 keeps the NUL and the closing quote, which a plain C string would lose.
  EXPECT_FALSE(read_literal(std::string("'a\0'", 4)));
  EXPECT_EQ(value_from_text(std::string("1\0", 2)), Value::from_text(std::string("1\0", 2)));
}

TEST(LiteralText, ValueFromTextKeepsRawText) {
  // The remark stays in the raw text, although after a literal, as in "127 # domain", it is
  // dropped.
  EXPECT_EQ(value_from_text("eth0 # main"), Value::from_text("eth0 # main"));
  EXPECT_EQ(value_from_text("[1, 2]"), Value::int_list({1, 2}));
}

}  // namespace
}  // namespace zelvo::config
