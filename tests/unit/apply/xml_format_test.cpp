/*
 * Checks the text that prettify_xml makes of a parsed tree. Inputs are XML source and go through
 * parse_xml first, so an expectation rests on the loader as well as on the writer. The table
 * compares whole outputs byte for byte. The tests after it cover the choice of line ending,
 * prettify_xml_to, which hands the same text to a callback in pieces, and is_white_space on its
 * own.
 */
#include "apply/xml_format.h"

#include <gtest/gtest.h>

#include <vector>

#include "apply/xml_load.h"

namespace zelvo::apply {
namespace {

// A document that does not parse records a failure and yields an empty string, so the caller goes
// on to a failed comparison instead of reading a value that is not there.
std::string pretty(std::string_view document, std::string_view line_ending = "\n") {
  const zelvo::Result<Node> root = parse_xml(document);
  EXPECT_TRUE(root.ok()) << (root.ok() ? "" : root.error().message);
  return root.ok() ? prettify_xml(root.value(), line_ending) : "";
}

struct FormatCase {
  const char* name;
  std::string document;
  std::string expected;
};

class Format : public testing::TestWithParam<FormatCase> {};

TEST_P(Format, WritesTheWholeText) { EXPECT_EQ(pretty(GetParam().document), GetParam().expected); }

// Blank lines are judged as written out, tags included: in "one\n\n   two\n \t \nthree" the second
// and fourth lines go, while "\n\t\t\t" in DPDK stays, because the two tags share its lines. In
// mixed content a text is indented on its first line alone, so "mid\ndle" leaves "dle" at the
// margin. Comments get decimal references for non-ASCII characters (U+00E9 becomes &#233;) but no
// escapes for & and <. A tab in an attribute goes out as &#9;, since a raw one would be read back
// as a blank. Literals are split after \x85 because "b" would extend the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Rules, Format,
    testing::Values(
        FormatCase{"DeclarationAndEmptyElements", "<R><A/><B></B><C a=\"1\"/></R>",
                   "<?xml version=\"1.0\" ?>\n<R>\n   <A/>\n   <B/>\n   <C a=\"1\"/>\n</R>"},
        FormatCase{"TemplateIndentationBecomesThreeBlanks", "<R>\n\t<A>\n\t\t<B>x</B>\n\t</A>\n</R>\n",
                   "<?xml version=\"1.0\" ?>\n<R>\n   <A>\n      <B>x</B>\n   </A>\n</R>"},
        FormatCase{"OneTextStaysOnTheLineBlanksIncluded", "<R><A>   </A><B> x </B></R>",
                   "<?xml version=\"1.0\" ?>\n<R>\n   <A>   </A>\n   <B> x </B>\n</R>"},
        FormatCase{"MultiLineTextKeepsItsOwnBlanksAndLosesBlankLines",
                   "<R><A>one\n\n   two\n \t \nthree</A></R>",
                   "<?xml version=\"1.0\" ?>\n<R>\n   <A>one\n   two\nthree</A>\n</R>"},
        FormatCase{"LinesOfOtherWhiteSpaceAreDropped",
                   "<R><A>x\n\xc2\xa0\n\xe3\x80\x80\t\ny</A><B>\xc2\xa0</B></R>",
                   "<?xml version=\"1.0\" ?>\n<R>\n   <A>x\ny</A>\n   <B>\xc2\xa0</B>\n</R>"},
        FormatCase{"LineSeparatorsOtherThanLineFeedDoNotCut", "<R><A>a\xc2\x85" "b\xe2\x80\xa8" "c</A></R>",
                   "<?xml version=\"1.0\" ?>\n<R>\n   <A>a\xc2\x85" "b\xe2\x80\xa8" "c</A>\n</R>"},
        FormatCase{"MixedContentPutsTextsOnLinesOfTheirOwn", "<R>lead<A/>mid\ndle<B>b</B>end</R>",
                   "<?xml version=\"1.0\" ?>\n<R>\n   lead\n   <A/>\n   mid\ndle\n   <B>b</B>\n   end\n</R>"},
        FormatCase{"EscapesInTextsAndAttributes",
                   "<R><A q='say \"hi\" &amp; &lt;go&gt;' s=\"it's\">a &amp; b &lt; c &gt; d \"e\" 'f'</A></R>",
                   "<?xml version=\"1.0\" ?>\n<R>\n   <A q=\"say &quot;hi&quot; &amp; &lt;go&gt;\" s=\"it's\">"
                   "a &amp; b &lt; c &gt; d &quot;e&quot; 'f'</A>\n</R>"},
        FormatCase{"NonAsciiAsCharactersInTextsAndAttributes",
                   "<R><A n=\"caf\xc3\xa9\">\xe2\x82\xac &#233; &#x1F600;</A></R>",
                   "<?xml version=\"1.0\" ?>\n<R>\n   <A n=\"caf\xc3\xa9\">"
                   "\xe2\x82\xac \xc3\xa9 \xf0\x9f\x98\x80</A>\n</R>"},
        FormatCase{"NonAsciiAsDecimalReferencesInComments",
                   "<R><!-- caf\xc3\xa9 & \xf0\x9f\x98\x80 <x> --><A>caf\xc3\xa9</A></R>",
                   "<?xml version=\"1.0\" ?>\n<R>\n   <!-- caf&#233; & &#128512; <x> -->\n   <A>caf\xc3\xa9</A>\n</R>"},
        FormatCase{"MultiLineCommentKeepsItsBlanksAndLosesBlankLines",
                   "<R>\n  <!-- first\n\n       second\n   \n  third -->\n</R>",
                   "<?xml version=\"1.0\" ?>\n<R>\n   <!-- first\n       second\n  third -->\n</R>"},
        FormatCase{"AnElementWithOnlyACommentOpensAndCloses", "<R><A><!--c--></A></R>",
                   "<?xml version=\"1.0\" ?>\n<R>\n   <A>\n      <!--c-->\n   </A>\n</R>"},
        FormatCase{"AttributeTabsAndLineBreaksStayReferences",
                   "<R a=\"x&#9;y&#10;z&#13;\" b=\"raw\ttab\nline\"/>",
                   "<?xml version=\"1.0\" ?>\n<R a=\"x&#9;y&#10;z&#13;\" b=\"raw tab line\"/>"},
        FormatCase{"EmptiedContainerKeepsTheTemplatesIndentation",
                   "<R>\n\t<DPDK>\n\t\t\t</DPDK>\n</R>",
                   "<?xml version=\"1.0\" ?>\n<R>\n   <DPDK>\n\t\t\t</DPDK>\n</R>"}),
    [](const testing::TestParamInfo<FormatCase>& param_info) { return param_info.param.name; });

TEST(Format, JoinsWithTheGivenLineEndingAndNoneAfterTheLast) {
  // The line feed inside the text of A becomes \r\n too, and the one after the root in the source
  // has no counterpart in the output.
  EXPECT_EQ(pretty("<R>\n  <A>x\ny</A>\n</R>\n", "\r\n"),
            "<?xml version=\"1.0\" ?>\r\n<R>\r\n   <A>x\r\ny</A>\r\n</R>");
}

// A document large enough to be handed over in many pieces, with the lines
// that are dropped (blank lines of texts, white-space-only texts) falling
// anywhere, the piece boundaries included.
std::string large_document() {
  std::string document = "<R>\n";
  // The divisors share no factor, so the extra parts meet in varying combinations; all three come
  // together when i is a multiple of 1001, which happens six times, i = 0 included.
  for (int i = 0; i < 6000; ++i) {
    const std::string n = std::to_string(i);
    document += "  <Item n=\"" + n + "\">value " + n + "</Item>\n";
    if (i % 7 == 0) document += "  text " + n + "\n\n   \n  more " + n + "\n";
    if (i % 11 == 0) document += "  <!-- note " + n + "\n\n -->\n";
    if (i % 13 == 0) document += "  <Block>\n    \xc2\xa0\n    <Inner>" + n + "</Inner>\n  </Block>\n";
  }
  return document + "  tail\n\n</R>\n";
}

TEST(Format, InPiecesGivesTheSameText) {
  // (the root holding one long text: the piece ends with the last line)
  const std::vector<std::string> documents = {"<R/>", "<R>\n  <A>x\ny</A>\n</R>\n", "<R>\n \n</R>",
                                              "<R>" + std::string(70000, 'x') + "</R>", large_document()};
  for (const std::string& document : documents) {
    const zelvo::Result<Node> root = parse_xml(document);
    ASSERT_TRUE(root.ok());
    for (const std::string_view line_ending : {"\n", "\r\n"}) {
      std::vector<std::string> pieces;
      // Copied into strings, so that nothing depends on how long the memory behind a piece stays
      // valid after the callback returns.
      prettify_xml_to(root.value(), line_ending, [&](std::string_view piece) { pieces.emplace_back(piece); });
      std::string joined;
      for (const std::string& piece : pieces) joined += piece;
      EXPECT_EQ(joined, prettify_xml(root.value(), line_ending)) << document.substr(0, 40);
      // Of the five documents just large_document() is this long, with 6000 items of roughly 35
      // characters. At least five pieces, each below 71680 bytes, are required, so collecting the
      // whole text into one piece would fail here.
      if (document.size() > 200000) {
        EXPECT_GT(pieces.size(), 4U);
        for (const std::string& piece : pieces) EXPECT_LT(piece.size(), 70U * 1024);
      }
    }
  }
}

TEST(Format, WhiteSpaceIsPythonsIsSpace) {
  // Ranges are probed at their ends, with the neighbours in the other list: 0x2000 and 0x200A
  // count as white space, 0x200B does not.
  const std::vector<unsigned> spaces = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x1C, 0x1F, 0x20, 0x85, 0xA0,
                                        0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  const std::vector<unsigned> others = {0x08, 0x0E, 0x1B, 0x21, 0x84, 0x86, 0x9F, 0x200B, 0x2027, 0x202A, 0xFEFF,
                                        0x180E};
  for (const unsigned code : spaces) EXPECT_TRUE(is_white_space(static_cast<char32_t>(code))) << code;
  for (const unsigned code : others) EXPECT_FALSE(is_white_space(static_cast<char32_t>(code))) << code;
}

}  // namespace
}  // namespace zelvo::apply
