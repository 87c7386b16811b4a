/*
 * Checks how encoding names from XML declarations are resolved: a name is normalized, looked up in
 * a sorted table and answered with a kind and, for single-byte code pages, a table from byte to
 * code point. The tests cover the lookup through many spellings, the normalization alone, the
 * order and indexes of the name table, and the check that a declared encoding agrees with the
 * first bytes of the document.
 */
#include "apply/xml_encodings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zelvo::apply {
namespace {

using tables::EncodingKind;

// Code points in the tables are unsigned, so -1 cannot be mistaken for one of them.
constexpr int kUndefined = -1;

// A name, what it resolves to as Python's codecs.lookup resolves it, and for
// a code page one byte with its code point.
struct NameCase {
  const char* name;
  // Empty when the name must not be found.
  std::optional<EncodingKind> kind;
  // Used for single-byte kinds only; other cases leave both numbers at zero and the test returns
  // before reading them.
  int byte = 0;
  int code = 0;
};

// Lets GoogleTest show a failing case by its encoding name instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const NameCase& c) { return out << c.name; }

class EncodingNames : public testing::TestWithParam<NameCase> {};

TEST_P(EncodingNames, ResolveAsThePythonCodecRegistryDoes) {
  const NameCase& c = GetParam();
  const std::optional<XmlEncoding> encoding = find_xml_encoding(c.name);
  // Stops the test if only one side has a value, because both are dereferenced below.
  ASSERT_EQ(encoding.has_value(), c.kind.has_value());
  // Expected and actual are both empty here, so an unknown name has passed.
  if (!encoding) return;
  EXPECT_EQ(encoding->kind, *c.kind);
  // Other kinds carry no table, so there is no byte to look up.
  if (encoding->kind != EncodingKind::kSingleByte) {
    EXPECT_EQ(encoding->table, nullptr);
    return;
  }
  ASSERT_NE(encoding->table, nullptr);
  const char16_t code = encoding->table[c.byte];
  // The table marks a byte without a character by kUndefinedByte; it is turned into -1 here so
  // that cases can write kUndefined. For example windows-1252 gives 0x20AC for byte 0x80, but -1
  // for byte 0x81.
  EXPECT_EQ(code == tables::kUndefinedByte ? kUndefined : static_cast<int>(code), c.code);
  // ASCII stays in its place in every code page that XML can be read in.
  EXPECT_EQ(encoding->table[0x3C], u'<');
}

// Spelling decides: "windows--1252" is found because repeated separators count as one, but
// "cp-1252" is not, since its hyphen becomes an underscore that the known name lacks. Multi-byte
// encodings are found and given their own kind, so they can be told apart from unknown names,
// which give no result.
INSTANTIATE_TEST_SUITE_P(Names, EncodingNames, testing::Values(
    // UTF-8 and UTF-16 in other spellings than expat's go to expat's decoders.
    NameCase{"utf8", EncodingKind::kUtf8}, NameCase{"UTF8", EncodingKind::kUtf8},
    NameCase{"u8", EncodingKind::kUtf8}, NameCase{"utf-8-sig", EncodingKind::kUtf8},
    NameCase{"cp65001", EncodingKind::kUtf8}, NameCase{"UTF16", EncodingKind::kUtf16},
    NameCase{"utf_16_le", EncodingKind::kUtf16Le}, NameCase{"UnicodeBigUnmarked", EncodingKind::kUtf16Be},
    // Latin-1 and ASCII are code tables like any other.
    NameCase{"latin1", EncodingKind::kSingleByte, 0xE9, 0xE9}, NameCase{"Latin-1", EncodingKind::kSingleByte, 0xFF, 0xFF},
    NameCase{"L1", EncodingKind::kSingleByte, 0x80, 0x80}, NameCase{"ascii", EncodingKind::kSingleByte, 0x80, kUndefined},
    NameCase{"us-ascii", EncodingKind::kSingleByte, 0x7F, 0x7F},
    NameCase{"ANSI_X3.4-1968", EncodingKind::kSingleByte, 0x41, 0x41},
    NameCase{"ANSI_X3.4.1968", EncodingKind::kSingleByte, 0x41, 0x41},  // an alias, dots read as '_'
    // Windows code pages.
    NameCase{"windows-1252", EncodingKind::kSingleByte, 0x80, 0x20AC},
    NameCase{"Windows_1252", EncodingKind::kSingleByte, 0x81, kUndefined},
    NameCase{"windows--1252", EncodingKind::kSingleByte, 0xE9, 0xE9},
    NameCase{"cp1250", EncodingKind::kSingleByte, 0x8A, 0x160},
    NameCase{"WINDOWS-1253", EncodingKind::kSingleByte, 0xAA, kUndefined},
    NameCase{"windows-1258", EncodingKind::kSingleByte, 0x80, 0x20AC},
    NameCase{"cp874", EncodingKind::kSingleByte, 0xA1, 0xE01},
    // ISO 8859.
    NameCase{"ISO-8859-15", EncodingKind::kSingleByte, 0xA4, 0x20AC},
    NameCase{"iso8859_15", EncodingKind::kSingleByte, 0xA4, 0x20AC},
    NameCase{"Latin9", EncodingKind::kSingleByte, 0xA4, 0x20AC},
    NameCase{"iso-8859-2", EncodingKind::kSingleByte, 0xA1, 0x104},
    NameCase{"TIS-620", EncodingKind::kSingleByte, 0xA1, 0xE01},
    // KOI8, Mac and DOS.
    NameCase{"KOI8-R", EncodingKind::kSingleByte, 0xC1, 0x430},
    NameCase{"koi8_u", EncodingKind::kSingleByte, 0xA4, 0x454},
    NameCase{"macintosh", EncodingKind::kSingleByte, 0x80, 0xC4},
    NameCase{"MacRoman", EncodingKind::kSingleByte, 0x80, 0xC4},
    NameCase{"cp437", EncodingKind::kSingleByte, 0x80, 0xC7},
    NameCase{"IBM850", EncodingKind::kSingleByte, 0x80, 0xC7},
    NameCase{"866", EncodingKind::kSingleByte, 0x80, 0x410},
    // Multi-byte code pages, refused by name.
    NameCase{"Shift_JIS", EncodingKind::kMultiByte}, NameCase{"EUC-JP", EncodingKind::kMultiByte},
    NameCase{"GB2312", EncodingKind::kMultiByte}, NameCase{"Big5", EncodingKind::kMultiByte},
    NameCase{"UTF-32", EncodingKind::kMultiByte}, NameCase{"UTF-7", EncodingKind::kMultiByte},
    NameCase{"ISO-2022-JP", EncodingKind::kMultiByte},
    // Names the registry does not find, and codecs that are not text encodings.
    NameCase{"iso8859.15", std::nullopt}, NameCase{"cp-1252", std::nullopt},
    NameCase{"csHPRoman8", std::nullopt}, NameCase{"base64", std::nullopt},
    NameCase{"bogus", std::nullopt}, NameCase{"", std::nullopt}));

// Letters become lower case, each run of other characters except dots becomes one underscore, and
// runs at either end vanish. So "--Utf--8__" becomes "utf_8", "X3.4" keeps its dot, and a name
// made only of separators becomes empty.
TEST(EncodingNames, AreNormalizedLikePythonsNormalizeEncoding) {
  EXPECT_EQ(normalized_encoding_name("ISO-8859-15"), "iso_8859_15");
  EXPECT_EQ(normalized_encoding_name("--Utf--8__"), "utf_8");
  EXPECT_EQ(normalized_encoding_name("ANSI_X3.4-1968"), "ansi_x3.4_1968");
  EXPECT_EQ(normalized_encoding_name(" -_ "), "");
}

// The strict comparison of neighbours rules out duplicates as well as wrong order. Each stored
// name must equal its own normalized form, or a normalized query could never match it.
TEST(EncodingNames, TableIsSortedAndEachNameNormalized) {
  for (std::size_t i = 0; i < tables::kEncodingNameCount; ++i) {
    const std::string name = tables::kEncodingNames[i].name;
    EXPECT_EQ(normalized_encoding_name(name), name);
    if (i > 0) {
      EXPECT_LT(std::string_view(tables::kEncodingNames[i - 1].name), name);
    }
    // For this kind the entry's table is an index, which must lie below the number of tables;
    // other kinds are not checked.
    if (tables::kEncodingNames[i].kind == EncodingKind::kSingleByte) {
      EXPECT_LT(tables::kEncodingNames[i].table, tables::kSingleByteTableCount) << name;
    }
  }
}

struct StartCase {
  EncodingKind kind;
  std::string start;
  bool fits;
};

// Kinds with 8-bit units accept plain ASCII or the UTF-8 mark, but not a 16-bit start. The general
// UTF-16 kind takes either byte order, with or without a mark, while the Le and Be kinds take only
// their own. A single "<" is refused for UTF-16, being half a unit.
TEST(EncodingNames, MustAgreeWithTheWidthAndByteOrderTheDocumentStartsIn) {
  using std::string_literals::operator""s;
  // The s suffix keeps the zero bytes; a plain literal would end at the first one when turned into
  // a string.
  const StartCase cases[] = {
      {EncodingKind::kUtf8, "<?xml", true},
      {EncodingKind::kUtf8, "\xEF\xBB\xBF<?xml", true},
      {EncodingKind::kUtf8, "\xFF\xFE<\0"s, false},
      {EncodingKind::kUtf8, "<\0?\0"s, false},
      {EncodingKind::kSingleByte, "<?xml", true},
      {EncodingKind::kSingleByte, "\xFE\xFF\0<"s, false},
      {EncodingKind::kUtf16, "\xFF\xFE<\0"s, true},
      {EncodingKind::kUtf16, "\xFE\xFF\0<"s, true},
      {EncodingKind::kUtf16, "<\0?\0"s, true},
      {EncodingKind::kUtf16, "\0<\0?"s, true},
      {EncodingKind::kUtf16, "<?xml", false},
      {EncodingKind::kUtf16Le, "\xFF\xFE<\0"s, true},
      {EncodingKind::kUtf16Le, "\0<\0?"s, false},
      {EncodingKind::kUtf16Be, "\xFE\xFF\0<"s, true},
      {EncodingKind::kUtf16Be, "<\0?\0"s, false},
      {EncodingKind::kUtf16Be, "<", false},
  };
  for (const StartCase& c : cases) {
    // The label gives the length instead of the bytes, as these may hold zeros and unprintable
    // marks.
    EXPECT_EQ(fits_document_start(c.kind, c.start), c.fits) << static_cast<int>(c.kind) << " " << c.start.size();
  }
}

}  // namespace
}  // namespace zelvo::apply
