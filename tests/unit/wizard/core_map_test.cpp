/*
 * Compares the drawn core map with expected text, blanks and colour codes included. A topology and
 * a set of reserved cores go through disp_cpu_topology() into a console over strings, whose output
 * is then read back. Tables stand two to a line with four blanks between them. Column widths come
 * from the header words, the core indices and the cells without their reservation marks, so a
 * marked cell may run past its column.
 */
#include "wizard/core_map.h"

#include <gtest/gtest.h>

#include "wizard/core_test_support.h"

namespace zelvo::wizard {
namespace {

// Each call makes its own console, so one drawing leaves nothing behind for the next.
std::string drawn(const host::CpuTopology& topology, const ReservedCores& reserved, bool colour = false) {
  ConsoleOverStrings io("", colour);
  disp_cpu_topology(io.console, topology, reserved);
  return io.out.str();
}

// These are the lines of a table at its least width: 5 for "Cores", 13 for "Logical cores" and 7
// for bars and blanks make 25.
const std::string kBorder = "+-----------------------+";
const std::string kHeader = "| Cores | Logical cores |";
const std::string kSeparator = "|-----------------------|";

TEST(CoreMapDisplay, TwoSocketsSideBySideWithoutColour) {
  // Centring puts an odd blank on the right: "[1, *5*]" has 8 characters in a column of 13, so 2
  // blanks are added before it and 3 after.
  EXPECT_EQ(drawn(two_sockets_of_two_cores(), {5}),
            lines({"        Socket 0                     Socket 1         ",
                   "+-----------------------+    +-----------------------+",
                   "| Cores | Logical cores |    | Cores | Logical cores |",
                   "|-----------------------|    |-----------------------|",
                   "|   0   |    [0, 4]     |    |   0   |    [2, 6]     |",
                   "|   1   |   [1, *5*]    |    |   1   |    [3, 7]     |",
                   "+-----------------------+    +-----------------------+",
                   "Logical cores currently reserved are shown between asterix : *core*."}));
}

TEST(CoreMapDisplay, TwoSocketsSideBySideColourTheWholeTitleFields) {
  // The colour codes wrap the title after it is padded to 25 columns. They do not count towards
  // its width, and the gap between the tables stays uncoloured.
  const std::string title0 = "\x1b[33m        Socket 0         \x1b[0m";
  const std::string title1 = "\x1b[33m        Socket 1         \x1b[0m";
  EXPECT_EQ(drawn(two_sockets_of_two_cores(), {5}, true),
            lines({title0 + "    " + title1,
                   "+-----------------------+    +-----------------------+",
                   "| Cores | Logical cores |    | Cores | Logical cores |",
                   "|-----------------------|    |-----------------------|",
                   "|   0   |    [0, 4]     |    |   0   |    [2, 6]     |",
                   "|   1   |   [1, *5*]    |    |   1   |    [3, 7]     |",
                   "+-----------------------+    +-----------------------+",
                   "Logical cores currently reserved are shown between asterix : *core*."}));
}

TEST(CoreMapDisplay, OddLastTableStandsAloneUnpaddedAndNoNoteWithoutReservations) {
  const auto topology = topology_of({{{"0", 0}, {0}}, {{"1", 0}, {1}}, {{"2", 0}, {2}}});
  const std::string pair_gap = "    ";
  // The third table has no partner, so its lines carry no gap and no blanks for a right side, but
  // its title is still padded to the full 25 columns.
  EXPECT_EQ(drawn(topology, {}),
            lines({"        Socket 0         " + pair_gap + "        Socket 1         ",
                   kBorder + pair_gap + kBorder,
                   kHeader + pair_gap + kHeader,
                   kSeparator + pair_gap + kSeparator,
                   "|   0   |      [0]      |" + pair_gap + "|   0   |      [1]      |",
                   kBorder + pair_gap + kBorder,
                   "        Socket 2         ",
                   kBorder,
                   kHeader,
                   kSeparator,
                   "|   0   |      [2]      |",
                   kBorder}));
}

TEST(CoreMapDisplay, ShorterTableOfAPairIsPaddedWithBlanks) {
  // Left socket has one core, right has three: missing left lines are blank.
  const auto right_taller = topology_of({{{"0", 0}, {0}}, {{"1", 0}, {1}}, {{"1", 1}, {2}}, {{"1", 2}, {3}}});
  // The blanks stand for a table of 25 columns and the gap of 4. The left table has 6 lines with
  // its title and the right one 8, so the last two lines need them.
  const std::string blank_left(25 + 4, ' ');
  EXPECT_EQ(drawn(right_taller, {}),
            lines({"        Socket 0                     Socket 1         ",
                   kBorder + "    " + kBorder,
                   kHeader + "    " + kHeader,
                   kSeparator + "    " + kSeparator,
                   "|   0   |      [0]      |    |   0   |      [1]      |",
                   kBorder + "    |   1   |      [2]      |",
                   blank_left + "|   2   |      [3]      |",
                   blank_left + kBorder}));
  // The other way round, a left line without a partner ends without blanks.
  const auto left_taller = topology_of({{{"0", 0}, {0}}, {{"0", 1}, {1}}, {{"1", 0}, {2}}});
  // Here the left table has 7 lines and the right one 6, so the last border on the left stands
  // alone.
  EXPECT_EQ(drawn(left_taller, {}),
            lines({"        Socket 0                     Socket 1         ",
                   kBorder + "    " + kBorder,
                   kHeader + "    " + kHeader,
                   kSeparator + "    " + kSeparator,
                   "|   0   |      [0]      |    |   0   |      [2]      |",
                   "|   1   |      [1]      |    " + kBorder,
                   kBorder}));
}

TEST(CoreMapDisplay, ColumnsWidenForLongCoreIndicesAndCells) {
  // w1 = 6 digits, w2 = length of "[10, 11, 12, 13]" = 16, W = 29.
  const auto topology = topology_of({{{"0", 123456}, {10, 11, 12, 13}}, {{"0", 7}, {0}}});
  // The marks make the cell with 12 reserved 18 characters long, two more than its column, so that
  // row runs past the border while the other lines keep W = 29. Rows come out in the order given,
  // 123456 before 7, not by number.
  EXPECT_EQ(drawn(topology, {12}),
            lines({"          Socket 0           ",
                   "+---------------------------+",
                   "| Cores  |  Logical cores   |",
                   "|---------------------------|",
                   "| 123456 | [10, 11, *12*, 13] |",
                   "|   7    |       [0]        |",
                   "+---------------------------+",
                   "Logical cores currently reserved are shown between asterix : *core*."}));
}

TEST(CoreMapDisplay, OverlongLinesAreNeverCut) {
  // A reserved-marked cell and a long designation both outgrow W = 25.
  const auto topology = topology_of({{{"Intel(R) Xeon(R) \xc3\x89lite 0", 0}, {10, 11, 12}}, {{"CPU1", 0}, {2, 3}}});
  // Unmarked, "[10, 11, 12]" has 12 characters and fits the 13 of its column, so W stays 25; with
  // its marks it has 18. The first title is longer than W, so it gets no padding and pushes the
  // second title to the right.
  EXPECT_EQ(drawn(topology, {10, 11, 12}, true),
            lines({"\x1b[33mSocket Intel(R) Xeon(R) \xc3\x89lite 0\x1b[0m    \x1b[33m       Socket CPU1       \x1b[0m",
                   kBorder + "    " + kBorder,
                   kHeader + "    " + kHeader,
                   kSeparator + "    " + kSeparator,
                   "|   0   | [*10*, *11*, *12*] |    |   0   |    [2, 3]     |",
                   kBorder + "    " + kBorder,
                   "Logical cores currently reserved are shown between asterix : *core*."}));
}

TEST(CoreMapDisplay, TitlesAreCentredAndPaddedByCharacters) {
  const auto topology = topology_of({{{"\xc3\x89", 0}, {0}}, {{"1", 0}, {1}}});
  const std::string output = drawn(topology, {});
  // É is two bytes but one character, so this title gets 8 blanks before and 9 after, like "Socket
  // 0". Counting bytes would leave one blank too few and shift the second title.
  EXPECT_EQ(output.substr(0, output.find('\n')), "        Socket \xc3\x89                     Socket 1         ");
}

}  // namespace
}  // namespace zelvo::wizard
