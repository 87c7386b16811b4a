/*
 * Checks parse_config_text by turning each result into one string, either the parsed sections or
 * the error message, and comparing it with a table. The first table covers accepted syntax:
 * sections, continuation lines, defaults, percent references and how a value gets its type. The
 * second covers refusals with their exact wording and line number. Separate tests build inputs
 * that are too long or too regular to spell out.
 */
#include "config/ini/ini_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvo::config {
namespace {

// One line per key, "section/key = text form in a list", or the error message.
std::string read(const std::string& text, const std::string& path = "x.cfg") {
  const IniReadResult result = parse_config_text(text, path);
  // The prefix keeps a refusal apart from a parsed result, so both kinds can stand in the same
  // table.
  if (!result.config) return "error: " + result.error;
  std::string out;
  for (const auto& [section, keys] : *result.config) {
    out += "[" + section + "]";
    // Inside a list a text is shown with quotes and a number without, which makes the type
    // visible: 127 prints as [127], the text 007 as ['007'].
    for (const auto& [key, value] : keys) out += " " + key + "=" + text_form(Value::list({value}));
    out += "\n";
  }
  return out;
}

struct Case {
  const char* name;
  const char* text;
  const char* expected;
};

class IniReader : public testing::TestWithParam<Case> {};

// Shared by both tables below; the error cases need no test body of their own since read() returns
// the message as text.
TEST_P(IniReader, Reads) { EXPECT_EQ(read(GetParam().text), GetParam().expected); }

// A value that does not read as a literal stays text with its remark: "127 # domain" is 127, "eth0
// # main" is kept whole. A line continues a value if it is indented deeper than the key; a tab
// counts as one, so one blank after a key behind one tab starts a new entry and is malformed.
// Blank lines inside a value stay, those at its end go. Keys of [DEFAULT] come first in each
// section wherever [DEFAULT] stands, and a section's own value replaces the default in that place.
// References are resolved before typing, so [%(n)s, 6] becomes a list.
INSTANTIATE_TEST_SUITE_P(Files, IniReader, testing::Values(
    Case{"written_header", "# =====\n# ZELVO configuration file\n\n[zelvo_config]\ndpdk_mode = False\n",
         "[zelvo_config] dpdk_mode=[False]\n"},
    Case{"empty", "", ""},
    Case{"comments_only", "# a\n; b\n\n   \n", ""},
    Case{"no_header", "# c\n\na = 1\nb = eth0\n", "[default] a=[1] b=['eth0']\n"},
    Case{"values", "[s]\nptp_nic = eth0\nptp_domain = 007\nz = 00\ndpdk_mode = true\nempty =\n",
         "[s] ptp_nic=['eth0'] ptp_domain=['007'] z=[0] dpdk_mode=['true'] empty=['']\n"},
    Case{"remarks", "[s]\nptp_domain = 127 # domain\nptp_nic = eth0 # main\nk = a ; b\n",
         "[s] ptp_domain=[127] ptp_nic=['eth0 # main'] k=['a ; b']\n"},
    Case{"continued_list", "[s]\na = [1,\n   2]\n", "[s] a=[[1, 2]]\n"},
    Case{"continued_text", "[s]\na = x\n  y\n", "[s] a=['x\\ny']\n"},
    Case{"blank_lines_inside", "[s]\na = x\n\n  \n  y\n\n\nb = 1\n", "[s] a=['x\\n\\n\\ny'] b=[1]\n"},
    Case{"comment_inside_value", "[s]\na = [1,\n# skipped\n  ; skipped too\n  2]\n", "[s] a=[[1, 2]]\n"},
    Case{"continuation_holds_anything", "[s]\na = x\n  [t]\n  b = 2\n", "[s] a=['x\\n[t]\\nb = 2']\n"},
    Case{"indented_key", "[s]\n  a = 1\n  b = 2\n    c\n", "[s] a=[1] b=['2\\nc']\n"},
    Case{"indented_after_header", "[s]\n  a = 1\n", "[s] a=[1]\n"},
    Case{"tab_counts_one", "[s]\n\ta = 1\n x\n", "error: Parsing config file 'x.cfg': Source contains parsing errors: 'x.cfg'\n\t[line  3]: ' x\\n'"},
    Case{"split_at_first_equals", "[s]\na = b = c\nk:v = 1\n", "[s] a=['b = c'] k:v=[1]\n"},
    Case{"keys_keep_case", "[s]\nKey = 1\nkey = 2\n", "[s] Key=[1] key=[2]\n"},
    Case{"header_rest_ignored", "[s] trailing ]\n[t]x\na = 1\n", "[s]\n[t] a=[1]\n"},
    Case{"header_inside_brackets", "[a]b]\nk = 1\n", "[a] k=[1]\n"},
    Case{"empty_section", "[s]\n[t]\na = 1\n", "[s]\n[t] a=[1]\n"},
    Case{"default_first", "[s]\nb = 2\na = own\n[DEFAULT]\na = 1\nc = 3\n[t]\nd = 4\n",
         "[s] a=['own'] c=[3] b=[2]\n[t] a=[1] c=[3] d=[4]\n"},
    Case{"default_twice", "[DEFAULT]\na = 1\n[s]\n[DEFAULT]\nb = 2\n", "[s] a=[1] b=[2]\n"},
    Case{"lower_default_is_a_section", "[default]\na = 1\n", "[default] a=[1]\n"},
    Case{"line_endings", "[s]\r\na = [1,\r  2]\r\nb = 3", "[s] a=[[1, 2]] b=[3]\n"},
    Case{"unicode_blanks", "[s]\n\xc2\xa0" "a\xe3\x80\x80=\xe3\x80\x80 1\xc2\xa0\n", "[s] a=[1]\n"},
    Case{"blanks_mixed_at_the_end", "[s]\na = 1 \xe3\x80\x80 \t\nb = x\xc2\xa0y \nc = \xc3\xa9 \f\n",
         "[s] a=[1] b=['x\\xa0y'] c=['\xc3\xa9']\n"},
    Case{"carriage_return_last", "[s]\ra = 1\r", "[s] a=[1]\n"},
    Case{"percent", "[s]\na = 50%%\nb = %(a)s of %(c)s\n[DEFAULT]\nc = all\n",
         "[s] c=['all'] a=['50%'] b=['50% of all']\n"},
    Case{"percent_from_default_sees_section", "[DEFAULT]\nd = %(x)s!\n[s]\nx = 1\n[t]\nx = 2\n",
         "[s] d=['1!'] x=[1]\n[t] d=['2!'] x=[2]\n"},
    Case{"percent_makes_literal", "[s]\nn = 5\nl = [%(n)s, 6]\n", "[s] n=[5] l=[[5, 6]]\n"}));

INSTANTIATE_TEST_SUITE_P(Errors, IniReader, testing::Values(
    Case{"malformed", "[s]\na = 1\ngarbage\n",
         "error: Parsing config file 'x.cfg': Source contains parsing errors: 'x.cfg'\n\t[line  3]: 'garbage\\n'"},
    Case{"malformed_several", "[s]\n[]\n= 1\nlast",
         "error: Parsing config file 'x.cfg': Source contains parsing errors: 'x.cfg'\n\t[line  2]: '[]\\n'"
         "\n\t[line  3]: '= 1\\n'\n\t[line  4]: 'last'"},
    Case{"malformed_no_header", "\na = 1\nnope\r\n",
         "error: Parsing config file 'x.cfg': Source contains parsing errors: 'x.cfg'\n\t[line  3]: 'nope\\n'"},
    Case{"malformed_quotes", "[s]\nit's\n",
         "error: Parsing config file 'x.cfg': Source contains parsing errors: 'x.cfg'\n\t[line  2]: \"it's\\n\""},
    Case{"malformed_continuation_of_key_before", "[s]\na = 1\nbad\n  more\n",
         "error: Parsing config file 'x.cfg': Source contains parsing errors: 'x.cfg'\n\t[line  3]: 'bad\\n'"},
    Case{"malformed_then_shallower", "[s]\n    a = 1\nbad\n  more\n",
         "error: Parsing config file 'x.cfg': Source contains parsing errors: 'x.cfg'\n\t[line  3]: 'bad\\n'\n\t[line  4]: '  more\\n'"},
    Case{"duplicate_section", "[s]\na = 1\n[t]\n[s]\nbad\n",
         "error: Parsing config file 'x.cfg': While reading from 'x.cfg' [line  4]: section 's' already exists"},
    Case{"duplicate_default_section", "a = 1\n[default]\n",
         "error: Parsing config file 'x.cfg': While reading from 'x.cfg' [line  2]: section 'default' already exists"},
    Case{"duplicate_key", "[s]\nbad\na = 1\nb = 2\na = 3\n",
         "error: Parsing config file 'x.cfg': While reading from 'x.cfg' [line  5]: option 'a' in section 's' already exists"},
    Case{"duplicate_key_across_defaults", "[DEFAULT]\na = 1\n[DEFAULT]\na = 2\n",
         "error: Parsing config file 'x.cfg': While reading from 'x.cfg' [line  4]: option 'a' in section 'DEFAULT' already exists"},
    Case{"duplicate_empty_key", "[s]\n= 1\n= 2\n",
         "error: Parsing config file 'x.cfg': While reading from 'x.cfg' [line  3]: option '' in section 's' already exists"},
    Case{"missing_reference", "[s]\na = 1\nb = %(c)s\n",
         "error: Parsing config file 'x.cfg': Bad value substitution: option 'b' in section 's' contains an interpolation "
         "key 'c' which is not a valid option name. Raw value: '%(c)s' (line 3)"},
    Case{"reference_in_other_case", "[s]\nA = 1\nb = %(a)s\n",
         "error: Parsing config file 'x.cfg': Bad value substitution: option 'b' in section 's' contains an interpolation "
         "key 'a' which is not a valid option name. Raw value: '%(a)s' (line 3)"},
    Case{"lone_percent", "[s]\na = 50%\n",
         "error: Parsing config file 'x.cfg': Bad value substitution: option 'a' in section 's': '%' must be followed by "
         "'%' or '(', found: '%' (line 2)"},
    Case{"bad_reference", "[s]\na = %(b\n",
         "error: Parsing config file 'x.cfg': Bad value substitution: option 'a' in section 's': bad interpolation "
         "variable reference '%(b' (line 2)"},
    Case{"bad_percent_in_referenced_value", "[s]\na = %(b)s\nb = 1%x\n",
         "error: Parsing config file 'x.cfg': Bad value substitution: option 'a' in section 's': '%' must be followed by "
         "'%' or '(', found: '%x' (line 2)"},
    Case{"reference_loop", "[s]\na = %(b)s\nb = %(a)s\n",
         "error: Parsing config file 'x.cfg': Recursion limit exceeded in value substitution: option 'a' in section 's' "
         "contains an interpolation key which cannot be substituted in 10 steps. Raw value: '%(b)s' (line 2)"},
    Case{"default_key_error_has_its_line", "[DEFAULT]\nd = %(nope)s\n[s]\n",
         "error: Parsing config file 'x.cfg': Bad value substitution: option 'd' in section 's' contains an interpolation "
         "key 'nope' which is not a valid option name. Raw value: '%(nope)s' (line 2)"}));

TEST(IniReaderLines, LineNumbersTakeTheWidthTheyNeed) {
  std::string text = "[s]\n";
  for (int i = 2; i < 120; ++i) text += "k" + std::to_string(i) + " = 1\n";
  text += "bad\n";
  EXPECT_EQ(read(text), "error: Parsing config file 'x.cfg': Source contains parsing errors: 'x.cfg'\n\t[line 120]: 'bad\\n'");
}

TEST(IniReaderLines, ReferencesNineDeepExpandAndTenDeepDoNot) {
  // Each key refers to the one before it, as in "k1 = %(k0)s", so the last key lies as many
  // references deep as the chain is long. The doubled percent in k0 must be reduced just once;
  // doing so again on the way up would meet a lone percent and fail.
  auto chain = [](int length) {
    std::string text = "[s]\nk0 = end%%\n";
    for (int i = 1; i <= length; ++i) text += "k" + std::to_string(i) + " = %(k" + std::to_string(i - 1) + ")s\n";
    return text;
  };
  EXPECT_NE(read(chain(9)).find("k9=['end%']"), std::string::npos);
  // The shorter keys would still resolve, but one key past the limit turns the whole result into
  // an error.
  EXPECT_NE(read(chain(10)).find("Recursion limit exceeded"), std::string::npos);
}

TEST(IniReaderLines, PathIsQuotedInTheDescription) {
  // The path appears twice: as it is after "config file", and in the description in quoted form,
  // where the apostrophe in it makes the surrounding quotes double ones.
  EXPECT_EQ(read("[s]\nx\n", "it's.cfg"),
            "error: Parsing config file 'it's.cfg': Source contains parsing errors: \"it's.cfg\"\n\t[line  2]: 'x\\n'");
}

}  // namespace
}  // namespace zelvo::config
