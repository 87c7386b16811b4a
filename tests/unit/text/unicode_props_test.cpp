/*
 * Pins code point classification, character name lookup and UTF-8 validation to fixed samples. The
 * two predicates take a bare code point, so the samples include values that are not characters.
 * Name lookup gives an optional code point and the UTF-8 check an optional byte offset: an empty
 * result means "no such name" in one and "nothing invalid" in the other. The tests share no state.
 */
#include "text/unicode_props.h"
#include "text/utf8.h"

#include <gtest/gtest.h>

namespace zelvo::text {
namespace {

TEST(Printable, FollowsPythonsIsprintable) {
  EXPECT_TRUE(is_printable(U' '));
  EXPECT_TRUE(is_printable(U'a'));
  EXPECT_TRUE(is_printable(U'é'));
  EXPECT_TRUE(is_printable(0x4E00));   // a CJK range
  EXPECT_TRUE(is_printable(0xAC01));   // a Hangul range
  EXPECT_TRUE(is_printable(0x1F600));  // an emoji
  EXPECT_FALSE(is_printable(0x7F));
  EXPECT_FALSE(is_printable(0xA0));    // no-break space (Zs)
  EXPECT_FALSE(is_printable(0xAD));    // soft hyphen (Cf)
  EXPECT_FALSE(is_printable(0x200B));  // zero width space (Cf)
  EXPECT_FALSE(is_printable(0x2028));  // line separator (Zl)
  EXPECT_FALSE(is_printable(0x3000));  // ideographic space (Zs)
  EXPECT_FALSE(is_printable(0xD800));  // surrogate
  EXPECT_FALSE(is_printable(0xE000));  // private use
  EXPECT_FALSE(is_printable(0x0378));  // unassigned
  // One past U+10FFFF, the last code point: a value outside Unicode still gets an answer, and it
  // is false.
  EXPECT_FALSE(is_printable(0x110000));
}

TEST(Space, FollowsPythonsIsspace) {
  for (const char32_t code : {U'\t', U'\n', U'\v', U'\f', U'\r', U'\x1C', U'\x1F', U' ', U'\x85', U'\xA0', U'\u1680',
                              U'\u2000', U'\u200A', U'\u2028', U'\u202F', U'\u205F', U'\u3000'}) {
    EXPECT_TRUE(is_space(code)) << std::hex << static_cast<unsigned>(code);
  }
  // U+200B comes right after the run U+2000 to U+200A, so it catches a range that is one too long.
  for (const char32_t code : {U'\0', U'\b', U'!', U'\u200B', U'\uFEFF', U'\u180E'}) {
    EXPECT_FALSE(is_space(code)) << std::hex << static_cast<unsigned>(code);
  }
}

TEST(CharacterNames, NamesAliasesAndAlgorithmicNames) {
  EXPECT_EQ(lookup_character_name("LATIN SMALL LETTER A"), U'a');
  EXPECT_EQ(lookup_character_name("latin small letter a"), U'a');
  EXPECT_EQ(lookup_character_name("EMPTY SET"), 0x2205U);
  EXPECT_EQ(lookup_character_name("LF"), 0x0AU);                      // abbreviation alias
  EXPECT_EQ(lookup_character_name("BYTE ORDER MARK"), 0xFEFFU);       // alternate alias
  EXPECT_EQ(lookup_character_name("LATIN CAPITAL LETTER GHA"), 0x01A2U);  // correction alias
  // Listed by name in the data files, so its letters and hex digits match in either case; names
  // matched by rule, such as CJK UNIFIED IDEOGRAPH, need exact case.
  EXPECT_EQ(lookup_character_name("CJK COMPATIBILITY IDEOGRAPH-2f8e2"), 0x2F8E2U);
  EXPECT_EQ(lookup_character_name("HANGUL SYLLABLE GA"), 0xAC00U);
  // A syllable without a leading consonant sound has lead index 11, and each lead covers 21 * 28 =
  // 588 syllables: 0xAC00 + 11 * 588 = 0xC544.
  EXPECT_EQ(lookup_character_name("HANGUL SYLLABLE A"), 0xC544U);
  EXPECT_EQ(lookup_character_name("HANGUL SYLLABLE HIH"), 0xD7A3U);
  EXPECT_EQ(lookup_character_name("CJK UNIFIED IDEOGRAPH-4E00"), 0x4E00U);
  EXPECT_EQ(lookup_character_name("CJK UNIFIED IDEOGRAPH-04E00"), 0x4E00U);
  EXPECT_EQ(lookup_character_name("CJK UNIFIED IDEOGRAPH-2A6DF"), 0x2A6DFU);
  // The code point before this one is accepted above, so the pair fixes where the range ends.
  EXPECT_FALSE(lookup_character_name("CJK UNIFIED IDEOGRAPH-2A6E0"));
  EXPECT_FALSE(lookup_character_name("CJK UNIFIED IDEOGRAPH-4e00"));
  EXPECT_FALSE(lookup_character_name("cjk unified ideograph-4E00"));
  EXPECT_FALSE(lookup_character_name("HANGUL SYLLABLE ga"));
  EXPECT_FALSE(lookup_character_name("HANGUL SYLLABLE "));
  // The name of a single letter, not the short sound a syllable name is built from.
  EXPECT_FALSE(lookup_character_name("HANGUL SYLLABLE KIYEOK"));
  EXPECT_FALSE(lookup_character_name("TANGUT IDEOGRAPH-17000"));
  EXPECT_FALSE(lookup_character_name(" SPACE"));
  EXPECT_FALSE(lookup_character_name(""));
}

TEST(Utf8, InvalidSequencesAreFound) {
  EXPECT_EQ(find_invalid_utf8("plain é € 😀"), std::nullopt);
  EXPECT_EQ(find_invalid_utf8("ab\xff"), 2U);
  EXPECT_EQ(find_invalid_utf8("a\xc0\xaf"), 1U);          // overlong
  EXPECT_EQ(find_invalid_utf8("\xed\xa0\x80"), 0U);       // surrogate
  EXPECT_EQ(find_invalid_utf8("\xf4\x90\x80\x80"), 0U);   // beyond U+10FFFF
  // The offset is where the broken sequence starts, not where the text ends.
  EXPECT_EQ(find_invalid_utf8("x\xe2\x82"), 1U);          // cut short
  EXPECT_EQ(find_invalid_utf8("0123456789abcdef\xff"), 16U);    // after whole words of ASCII
  // Eight ASCII bytes, two for é and seven more put the stray byte at offset 17.
  EXPECT_EQ(find_invalid_utf8("01234567\xc3\xa9xyzabcd\x80"), 17U);
  EXPECT_EQ(find_invalid_utf8("0123456789abcdef\xc3\xa9"), std::nullopt);
}

}  // namespace
}  // namespace zelvo::text
