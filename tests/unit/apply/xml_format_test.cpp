#include "apply/xml_format.h"

#include <gtest/gtest.h>

#include "apply/xml_load.h"

namespace zelvo::apply {
namespace {

std::string pretty(std::string_view document, std::string_view line_ending = "\n") {
  const host::Result<Node> root = parse_xml(document);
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
                   "<?xml version=\"1.0\" ?>\n<R>\n   <A n=\"caf\xc3\xa9\">\xe2\x82\xac \xc3\xa9 \xf0\x9f\x98\x80</A>\n</R>"},
        FormatCase{"NonAsciiAsDecimalReferencesInComments",
                   "<R><!-- caf\xc3\xa9 & \xf0\x9f\x98\x80 <x> --><A>caf\xc3\xa9</A></R>",
                   "<?xml version=\"1.0\" ?>\n<R>\n   <!-- caf&#233; & &#128512; <x> -->\n   <A>caf\xc3\xa9</A>\n</R>"},
        FormatCase{"MultiLineCommentKeepsItsBlanksAndLosesBlankLines",
                   "<R>\n  <!-- first\n\n       second\n   \n  third -->\n</R>",
                   "<?xml version=\"1.0\" ?>\n<R>\n   <!-- first\n       second\n  third -->\n</R>"},
        FormatCase{"AnElementWithOnlyACommentOpensAndCloses", "<R><A><!--c--></A></R>",
                   "<?xml version=\"1.0\" ?>\n<R>\n   <A>\n      <!--c-->\n   </A>\n</R>"},
        FormatCase{"AttributeTabsAndLineBreaksStayReferences", "<R a=\"x&#9;y&#10;z&#13;\" b=\"raw\ttab\nline\"/>",
                   "<?xml version=\"1.0\" ?>\n<R a=\"x&#9;y&#10;z&#13;\" b=\"raw tab line\"/>"},
        FormatCase{"EmptiedContainerKeepsTheTemplatesIndentation",
                   "<R>\n\t<DPDK>\n\t\t\t</DPDK>\n</R>",
                   "<?xml version=\"1.0\" ?>\n<R>\n   <DPDK>\n\t\t\t</DPDK>\n</R>"}),
    [](const testing::TestParamInfo<FormatCase>& param_info) { return param_info.param.name; });

TEST(Format, JoinsWithTheGivenLineEndingAndNoneAfterTheLast) {
  EXPECT_EQ(pretty("<R>\n  <A>x\ny</A>\n</R>\n", "\r\n"),
            "<?xml version=\"1.0\" ?>\r\n<R>\r\n   <A>x\r\ny</A>\r\n</R>");
}

TEST(Format, WhiteSpaceIsPythonsIsSpace) {
  for (const char32_t code : {U'\x09', char32_t{0x0A}, char32_t{0x0B}, char32_t{0x0C}, char32_t{0x0D}, char32_t{0x1C}, char32_t{0x1F}, char32_t{0x20}, char32_t{0x85}, char32_t{0xA0}, char32_t{0x1680}, char32_t{0x2000}, char32_t{0x200A}, char32_t{0x2028}, char32_t{0x2029}, char32_t{0x202F}, char32_t{0x205F}, char32_t{0x3000}}) {
    EXPECT_TRUE(is_white_space(code)) << static_cast<unsigned>(code);
  }
  for (const char32_t code : {U'\x08', char32_t{0x0E}, char32_t{0x1B}, char32_t{0x21}, char32_t{0x84}, char32_t{0x86}, char32_t{0x9F}, char32_t{0x200B}, char32_t{0x2027}, char32_t{0x202A}, char32_t{0xFEFF}, char32_t{0x180E}}) {
    EXPECT_FALSE(is_white_space(code)) << static_cast<unsigned>(code);
  }
}

}  // namespace
}  // namespace zelvo::apply
