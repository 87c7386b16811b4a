/*
 * Checks what parse_xml builds from a document and how it words a refusal. Accepted documents go
 * through parsed(), which hands back the tree, and refused ones through refusal(), which hands
 * back the message with its line and column. The middle part feeds the same small document shape
 * in many encodings and expects UTF-8 in the tree whatever the source was. The last tests pin the
 * limits: no entity declarations, no undeclared entities, and a bounded depth.
 */
#include "apply/xml_load.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvo::apply {
namespace {

// A refused document gives a default Node after the recorded failure. Tests that index children
// therefore check their number with ASSERT_EQ first.
Node parsed(std::string_view document) {
  zelvo::Result<Node> root = parse_xml(document);
  EXPECT_TRUE(root.ok()) << (root.ok() ? "" : root.error().message);
  return root.ok() ? std::move(root.value()) : Node{};
}

// An unexpectedly accepted document gives an empty string, which fails the comparison with the
// expected message as well.
std::string refusal(std::string_view document) {
  const zelvo::Result<Node> root = parse_xml(document);
  EXPECT_FALSE(root.ok());
  return root.ok() ? "" : root.error().message;
}

// Text before the first child belongs to the parent; text after a child is that child's tail. A
// comment is a child too, told apart by is_element(), so "end" hangs on the comment and not on the
// root. The attribute names are out of alphabetical order to show that nothing sorts them.
TEST(XmlLoad, KeepsAttributesInOrderTextsTailsAndInnerComments) {
  const Node root = parsed("<R z=\"1\" a=\"2\" m=\"3\">lead<A>in</A>after<!-- c -->end</R>");
  EXPECT_EQ(root.tag, "R");
  EXPECT_EQ(root.attributes.to_vector(), (std::vector<Attribute>{{"z", "1"}, {"a", "2"}, {"m", "3"}}));
  EXPECT_EQ(root.text, "lead");
  ASSERT_EQ(root.children.size(), 2U);
  EXPECT_EQ(root.children[0].tag, "A");
  EXPECT_EQ(root.children[0].text, "in");
  EXPECT_EQ(root.children[0].tail, "after");
  EXPECT_FALSE(root.children[1].is_element());
  EXPECT_EQ(root.children[1].text, " c ");
  EXPECT_EQ(root.children[1].tail, "end");
}

// A processing instruction leaves no node, so the texts on its two sides join: "a" and "b" become
// the root's text "ab", and "c" becomes the tail of A.
TEST(XmlLoad, DropsWhatStandsOutsideTheRootAndProcessingInstructions) {
  const Node root = parsed(
      "<?xml version=\"1.0\"?>\n<!-- before -->\n<!DOCTYPE R>\n<?pi before?>\n"
      "<R>a<?pi inside?>b<A/><?pi?>c</R>\n<!-- after --><?pi after?>\n");
  EXPECT_EQ(root.text, "ab");
  ASSERT_EQ(root.children.size(), 1U);
  EXPECT_EQ(root.children[0].tail, "c");
}

TEST(XmlLoad, MergesCharacterDataSectionsAndResolvesReferences) {
  // The pair \r\n reaches the tree as a single line feed, as XML requires of a parser.
  const Node root = parsed("<R>x<![CDATA[<&>]]>y &amp;&lt;&#233;&#x20AC;\r\nz</R>");
  EXPECT_EQ(root.text, "x<&>y &<\xc3\xa9\xe2\x82\xac\nz");
}

TEST(XmlLoad, HonoursTheDeclaredEncoding) {
  EXPECT_EQ(parsed("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R>caf\xe9</R>").text, "caf\xc3\xa9");
  // The length is given because the literal holds zero bytes, where a plain conversion would stop:
  // 2 bytes of mark and 8 characters of 2 bytes make 18.
  const std::string utf16("\xff\xfe<\0R\0>\0\xe9\0<\0/\0R\0>\0", 18);
  EXPECT_EQ(parsed(utf16).text, "\xc3\xa9");
  EXPECT_EQ(parsed("<R>caf\xc3\xa9</R>").text, "caf\xc3\xa9");
}

std::string declared(const char* encoding, std::string_view body) {
  return std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\n" + std::string(body);
}

// The same document in UTF-16 little-endian, with its byte order mark.
std::string utf16le(std::string_view ascii) {
  std::string document("\xff\xfe");
  for (const char c : ascii) {
    // Low byte first: the character itself, then a zero. This holds for ASCII input alone.
    document += c;
    document += '\0';
  }
  return document;
}

struct EncodedCase {
  const char* name;
  std::string document;
  std::string comment;    // UTF-8
  std::string attribute;  // UTF-8
  std::string text;       // UTF-8
};

// Each document has an attribute, a comment and a text, so the conversion is checked in all three
// places. Different bytes may mean the same characters: 0xc6, 0xe0, 0xff in cp1251 and 0xf6, 0xc1,
// 0xd1 in KOI8-R give the same UTF-8. For utf_16_le the substr(2) cuts off the byte order mark, so
// the byte order has to be found without it.
TEST(XmlLoad, ReadsEveryCodePageAndSpellingOfTheDeclaredEncoding) {
  const EncodedCase cases[] = {
      {"windows-1252", declared("windows-1252", "<R a=\"\xe9\"><!-- caf\xe9 \x80 -->\x80\x9c</R>"), " caf\xc3\xa9 \xe2\x82\xac ",
       "\xc3\xa9", "\xe2\x82\xac\xc5\x93"},
      {"cp1251", declared("cp1251", "<R a=\"\xc6\"><!--\xe0-->\xff</R>"), "\xd0\xb0", "\xd0\x96", "\xd1\x8f"},
      {"KOI8-R", declared("KOI8-R", "<R a=\"\xf6\"><!--\xc1-->\xd1</R>"), "\xd0\xb0", "\xd0\x96", "\xd1\x8f"},
      {"ISO-8859-15", declared("iso8859_15", "<R a=\"\xbd\"><!--\xa4-->\xe9</R>"), "\xe2\x82\xac", "\xc5\x93",
       "\xc3\xa9"},
      {"macintosh", declared("MacRoman", "<R a=\"\x8e\"><!--\x80-->\xdb</R>"), "\xc3\x84", "\xc3\xa9", "\xe2\x82\xac"},
      {"cp437", declared("IBM437", "<R a=\"\x82\"><!--\x80-->\xe1</R>"), "\xc3\x87", "\xc3\xa9", "\xc3\x9f"},
      {"latin1", declared("latin1", "<R a=\"\xe9\"><!--\xff-->\xa0</R>"), "\xc3\xbf", "\xc3\xa9", "\xc2\xa0"},
      {"utf8", declared("utf8", "<R a=\"\xc3\xa9\"><!--\xe2\x82\xac-->\xd0\xb0</R>"), "\xe2\x82\xac", "\xc3\xa9",
       "\xd0\xb0"},
      {"utf16", utf16le("<?xml version=\"1.0\" encoding=\"utf16\"?><R a=\"x\"><!--y-->z</R>"), "y", "x", "z"},
      {"utf_16_le", utf16le("<?xml version=\"1.0\" encoding=\"utf_16_le\"?><R a=\"x\"><!--y-->z</R>").substr(2), "y",
       "x", "z"},
      // A UTF-8 byte order mark agrees with a declaration of UTF-8.
      {"UTF-8 after a UTF-8 mark", "\xef\xbb\xbf" + declared("utf-8", "<R a=\"\xc3\xa9\"><!--x-->y</R>"), "x",
       "\xc3\xa9", "y"},
  };
  for (const EncodedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Node root = parsed(c.document);
    ASSERT_EQ(root.children.size(), 1U);
    EXPECT_EQ(root.children[0].text, c.comment);
    EXPECT_EQ(root.attributes.to_vector(), (std::vector<Attribute>{{"a", c.attribute}}));
    // The text follows the comment, so it is the comment's tail.
    EXPECT_EQ(root.children[0].tail, c.text);
  }
}

TEST(XmlLoad, RefusesWhatTheDeclaredEncodingCannotRead) {
  const std::pair<std::string, std::string> cases[] = {
      // A byte the code page leaves undefined is malformed where it stands.
      {declared("windows-1252", "<R>\n  caf\xe9\x81</R>"), "not well-formed (invalid token) at line 3, column 7"},
      {declared("ascii", "<R>caf\xe9</R>"), "not well-formed (invalid token) at line 2, column 7"},
      {declared("Shift_JIS", "<R/>"), "multi-byte encoding 'Shift_JIS' is not supported at line 1, column 31"},
      {declared("EUC-JP", "<R/>"), "multi-byte encoding 'EUC-JP' is not supported at line 1, column 31"},
      {declared("KOI9", "<R/>"), "unknown encoding 'KOI9' at line 1, column 31"},
      // EBCDIC moves the characters XML is written with.
      {declared("cp037", "<R/>"), "encoding 'cp037' is not ASCII-compatible at line 1, column 31"},
      // A declaration of another width than the document's, as expat
      // refuses "UTF-16" in a document of bytes.
      {declared("utf16", "<R/>"), "encoding specified in XML declaration is incorrect at line 1, column 31"},
      // (expat counts the byte order mark as a column.)
      {utf16le("<?xml version=\"1.0\" encoding=\"utf8\"?><R/>"),
       "encoding specified in XML declaration is incorrect at line 1, column 32"},
      {utf16le("<?xml version=\"1.0\" encoding=\"cp1252\"?><R/>"),
       "encoding specified in XML declaration is incorrect at line 1, column 32"},
      {utf16le("<?xml version=\"1.0\" encoding=\"unicodebigunmarked\"?><R/>"),
       "encoding specified in XML declaration is incorrect at line 1, column 32"},
      // A UTF-8 byte order mark before a declaration of a code page: read
      // as the declaration says, "t\xc3\xa9" would become three characters.
      // The position is the declaration's (the mark counts three columns).
      {"\xef\xbb\xbf" + declared("cp1252", "<R>t\xc3\xa9</R>"),
       "encoding specified in XML declaration is incorrect at line 1, column 4"},
      {"\xef\xbb\xbf" + declared("ISO-8859-1", "<R/>"),
       "encoding specified in XML declaration is incorrect at line 1, column 4"},
      {"\xef\xbb\xbf" + declared("us-ascii", "<R/>"),
       "encoding specified in XML declaration is incorrect at line 1, column 4"},
  };
  for (const auto& [document, message] : cases) {
    EXPECT_EQ(refusal(document), message);
  }
}

TEST(XmlLoad, NamesTheLineAndColumnOfAMalformedDocument) {
  EXPECT_EQ(refusal("<R>\n  <A>\n   <\x01/A>\n</R>"), "not well-formed (invalid token) at line 3, column 5");
  // The position is that of the name in the closing tag: "</R>" starts at column 7, its name at
  // column 9.
  EXPECT_EQ(refusal("<R><A></R>"), "mismatched tag at line 1, column 9");
  EXPECT_EQ(refusal(""), "no element found at line 1, column 1");
  EXPECT_EQ(refusal("<R/><S/>"), "junk after document element at line 1, column 5");
}

// The refusal comes at the declaration, before the reference in the body is reached. "<!DOCTYPE R
// [" takes 13 columns and "<!ENTITY a " 11, so the value of 'a' starts at column 25. For the
// external entity the position is the ">" that ends its declaration.
TEST(XmlLoad, RefusesEntityDeclarationsSoNothingExpandsOrIsFetched) {
  const std::string laughs =
      "<!DOCTYPE R [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><R>&c;</R>";
  EXPECT_EQ(refusal(laughs), "entity declarations are not allowed (entity 'a') at line 1, column 25");
  EXPECT_EQ(refusal("<!DOCTYPE R [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><R>&x;</R>"),
            "entity declarations are not allowed (entity 'x') at line 1, column 52");
}

// With an external DTD named but not read, expat does not itself treat an unknown entity as an
// error, so the second document needs a check of its own. Its message names the entity, and its
// position is just past the reference instead of on it.
TEST(XmlLoad, RefusesUndeclaredEntities) {
  EXPECT_EQ(refusal("<R>&nbsp;</R>"), "undefined entity at line 1, column 4");
  EXPECT_EQ(refusal("<!DOCTYPE R SYSTEM \"r.dtd\"><R>&nbsp;</R>"), "undefined entity 'nbsp' at line 1, column 37");
}

// Exactly kMaxXmlDepth levels pass, and one more around them is refused. The expected text spells
// the limit as 5000 while the loops use the constant, so a changed limit concerns both.
TEST(XmlLoad, RefusesNestingDeeperThanTheLimit) {
  std::string deep;
  for (std::size_t i = 0; i < kMaxXmlDepth; ++i) deep += "<a>";
  for (std::size_t i = 0; i < kMaxXmlDepth; ++i) deep += "</a>";
  EXPECT_TRUE(parse_xml(deep).ok());
  EXPECT_EQ(refusal("<r>" + deep + "</r>").substr(0, 34), "elements nested deeper than 5000 l");
}

}  // namespace
}  // namespace zelvo::apply
