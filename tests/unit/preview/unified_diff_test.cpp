#include "preview/unified_diff.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvo::preview {
namespace {

struct Case {
  const char* name;
  std::string before;
  std::string after;
  std::string diff;  // without the two label lines; empty for equal texts
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Numbered lines "first" to "last", each ended by "\n".
std::string lines(int first, int last) {
  std::string text;
  for (int n = first; n <= last; ++n) text += std::to_string(n) + "\n";
  return text;
}

class UnifiedDiffTest : public ::testing::TestWithParam<Case> {};

// Expected bytes as `diff -u --label old --label new` writes them.
TEST_P(UnifiedDiffTest, WritesWhatGnuDiffWrites) {
  const Case& c = GetParam();
  const std::string diff = unified_diff(c.before, c.after, "old", "new");
  EXPECT_EQ(diff, c.diff.empty() ? "" : "--- old\n+++ new\n" + c.diff);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnifiedDiffTest,
    ::testing::Values(
        Case{"equal", "a\nb", "a\nb", ""},
        Case{"from nothing", "", "a\nb\n", "@@ -0,0 +1,2 @@\n+a\n+b\n"},
        Case{"to nothing", "a\n", "", "@@ -1 +0,0 @@\n-a\n"},
        Case{"last line without a line break on both sides", "a\nb\nc", "a\nB\nc",
             "@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n\\ No newline at end of file\n"},
        Case{"only the last line break differs", "a\nb", "a\nb\n",
             "@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n"},
        Case{"a carriage return is part of the line", "a\r\nb\r\n", "a\nb\r\n", "@@ -1,2 +1,2 @@\n-a\r\n+a\n b\r\n"},
        Case{"removals come before additions", "1\nx\ny\n2\n", "1\nX\nY\n2\n",
             "@@ -1,4 +1,4 @@\n 1\n-x\n-y\n+X\n+Y\n 2\n"},
        Case{"six lines apart share a hunk", lines(1, 8), "X\n" + lines(2, 7) + "Y\n",
             "@@ -1,8 +1,8 @@\n-1\n+X\n 2\n 3\n 4\n 5\n 6\n 7\n-8\n+Y\n"},
        Case{"seven lines apart make two hunks", lines(1, 9), "X\n" + lines(2, 8) + "Y\n",
             "@@ -1,4 +1,4 @@\n-1\n+X\n 2\n 3\n 4\n@@ -6,4 +6,4 @@\n 6\n 7\n 8\n-9\n+Y\n"},
        Case{"insertion in the middle", lines(1, 10), lines(1, 5) + "new\n" + lines(6, 10),
             "@@ -3,6 +3,7 @@\n 3\n 4\n 5\n+new\n 6\n 7\n 8\n"},
        Case{"a moved block keeps the longest run", "a\nb\nc\nd\n", "c\nd\na\nb\n",
             "@@ -1,4 +1,4 @@\n-a\n-b\n c\n d\n+a\n+b\n"}));

TEST(UnifiedDiff, LabelsNameBothTexts) {
  EXPECT_EQ(unified_diff("a\n", "b\n", "/usr/share/nostrel/norq/norqconfig.xml", "new.xml"),
            "--- /usr/share/nostrel/norq/norqconfig.xml\n+++ new.xml\n@@ -1 +1 @@\n-a\n+b\n");
}

// The number of "-" and "+" lines of a diff, its label lines aside.
std::size_t changed_lines(const std::string& diff) {
  std::size_t count = 0;
  for (std::size_t at = diff.find('\n'); at != std::string::npos; at = diff.find('\n', at + 1)) {
    if (at + 1 < diff.size() && (diff[at + 1] == '-' || diff[at + 1] == '+') &&
        diff.compare(at + 1, 4, "+++ ") != 0) {
      ++count;
    }
  }
  return count;
}

TEST(UnifiedDiff, ASearchPastItsLimitSplitsNearTheShortestPath) {
  const std::string before = "head\n" + lines(1, 6) + "tail\n";
  const std::string after = "head\n1\nX\n3\n4\nY\n6\ntail\n";
  const std::string shortest = "--- old\n+++ new\n@@ -1,8 +1,8 @@\n head\n 1\n-2\n+X\n 3\n 4\n-5\n+Y\n 6\n tail\n";
  EXPECT_EQ(unified_diff(before, after, "old", "new"), shortest);
  // Lines found in one text only are never searched, so even one round per
  // stretch keeps every common line here.
  EXPECT_EQ(unified_diff(before, after, "old", "new", 1), shortest);
}

TEST(UnifiedDiff, LinesOfOneTextOnlyAreChangesWithoutASearch) {
  // Every third line changes: the changed lines occur in one text only, so
  // the diff is the shortest whatever the search may cost.
  std::string before;
  std::string after;
  for (int n = 0; n < 200000; ++n) {
    before += "line " + std::to_string(n) + "\n";
    after += "line " + std::to_string(n % 3 == 0 ? -n : n) + "\n";
  }
  const std::string diff = unified_diff(before, after, "old", "new", 1);
  EXPECT_TRUE(diff.starts_with("--- old\n+++ new\n@@ -1,200000 +1,200000 @@\n line 0\n line 1\n line 2\n-line 3\n+line -3\n"));
  EXPECT_EQ(changed_lines(diff), 2u * 66666);  // lines 3, 6, ..., 199998 on both sides
}

// Repetitive lines (a period of `period`) with `changes` edits scattered
// over them, half of them lines removed and half lines put in, all taken
// from the same few lines: no line is unique, so only the search can align
// the texts. Yields both texts and the number of lines the edits changed.
struct RepetitivePair {
  std::string before;
  std::string after;
  std::size_t edited = 0;
};

RepetitivePair repetitive_pair(int count, int period, int changes) {
  RepetitivePair pair;
  const int spacing = count / changes;
  for (int n = 0; n < count; ++n) {
    const std::string line = "      <Item>" + std::to_string(n % period) + "</Item>\n";
    pair.before += line;
    if (n % spacing == spacing / 2) {
      ++pair.edited;
      if ((n / spacing) % 2 == 0) continue;  // removed
      pair.after += "      <Item>" + std::to_string((n * 7) % period) + "</Item>\n";  // put in
    }
    pair.after += line;
  }
  return pair;
}

TEST(UnifiedDiff, ScatteredChangesInRepetitiveLinesGiveAShortDiff) {
  const RepetitivePair pair = repetitive_pair(100000, 4, 40);
  const std::string diff = unified_diff(pair.before, pair.after, "old", "new");
  EXPECT_GT(changed_lines(diff), 0u);
  EXPECT_LE(changed_lines(diff), pair.edited);
  // Every hunk is small: context around one change each.
  std::size_t hunks = 0;
  for (std::size_t at = diff.find("\n@@ "); at != std::string::npos; at = diff.find("\n@@ ", at + 1)) ++hunks;
  EXPECT_GE(hunks, 20u);
  EXPECT_LE(diff.size(), 40 * 400u);
}

}  // namespace
}  // namespace zelvo::preview
