#include "apply/xml_load.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvo::apply {
namespace {

Node parsed(std::string_view document) {
  host::Result<Node> root = parse_xml(document);
  EXPECT_TRUE(root.ok()) << (root.ok() ? "" : root.error().message);
  return root.ok() ? std::move(root.value()) : Node{};
}

std::string refusal(std::string_view document) {
  const host::Result<Node> root = parse_xml(document);
  EXPECT_FALSE(root.ok());
  return root.ok() ? "" : root.error().message;
}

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

TEST(XmlLoad, DropsWhatStandsOutsideTheRootAndProcessingInstructions) {
  const Node root = parsed(
      "<?xml version=\"1.0\"?>\n<!-- before -->\n<!DOCTYPE R>\n<?pi before?>\n"
      "<R>a<?pi inside?>b<A/><?pi?>c</R>\n<!-- after --><?pi after?>\n");
  EXPECT_EQ(root.text, "ab");
  ASSERT_EQ(root.children.size(), 1U);
  EXPECT_EQ(root.children[0].tail, "c");
}

TEST(XmlLoad, MergesCharacterDataSectionsAndResolvesReferences) {
  const Node root = parsed("<R>x<![CDATA[<&>]]>y &amp;&lt;&#233;&#x20AC;\r\nz</R>");
  EXPECT_EQ(root.text, "x<&>y &<\xc3\xa9\xe2\x82\xac\nz");
}

TEST(XmlLoad, HonoursTheDeclaredEncoding) {
  EXPECT_EQ(parsed("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R>caf\xe9</R>").text, "caf\xc3\xa9");
  const std::string utf16("\xff\xfe<\0R\0>\0\xe9\0<\0/\0R\0>\0", 18);
  EXPECT_EQ(parsed(utf16).text, "\xc3\xa9");
  EXPECT_EQ(parsed("<R>caf\xc3\xa9</R>").text, "caf\xc3\xa9");
  EXPECT_EQ(refusal("<?xml version=\"1.0\" encoding=\"KOI8-R\"?><R/>"), "unknown encoding at line 1, column 31");
}

TEST(XmlLoad, NamesTheLineAndColumnOfAMalformedDocument) {
  EXPECT_EQ(refusal("<R>\n  <A>\n   <\x01/A>\n</R>"), "not well-formed (invalid token) at line 3, column 5");
  EXPECT_EQ(refusal("<R><A></R>"), "mismatched tag at line 1, column 9");
  EXPECT_EQ(refusal(""), "no element found at line 1, column 1");
  EXPECT_EQ(refusal("<R/><S/>"), "junk after document element at line 1, column 5");
}

TEST(XmlLoad, RefusesEntityDeclarationsSoNothingExpandsOrIsFetched) {
  const std::string laughs =
      "<!DOCTYPE R [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><R>&c;</R>";
  EXPECT_EQ(refusal(laughs), "entity declarations are not allowed (entity 'a') at line 1, column 25");
  EXPECT_EQ(refusal("<!DOCTYPE R [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><R>&x;</R>"),
            "entity declarations are not allowed (entity 'x') at line 1, column 52");
}

TEST(XmlLoad, RefusesUndeclaredEntities) {
  EXPECT_EQ(refusal("<R>&nbsp;</R>"), "undefined entity at line 1, column 4");
  EXPECT_EQ(refusal("<!DOCTYPE R SYSTEM \"r.dtd\"><R>&nbsp;</R>"), "undefined entity 'nbsp' at line 1, column 37");
}

TEST(XmlLoad, RefusesNestingDeeperThanTheLimit) {
  std::string deep;
  for (std::size_t i = 0; i < kMaxXmlDepth; ++i) deep += "<a>";
  for (std::size_t i = 0; i < kMaxXmlDepth; ++i) deep += "</a>";
  EXPECT_TRUE(parse_xml(deep).ok());
  EXPECT_EQ(refusal("<r>" + deep + "</r>").substr(0, 34), "elements nested deeper than 5000 l");
}

}  // namespace
}  // namespace zelvo::apply
