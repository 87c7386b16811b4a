/*
 * Checks how typed text such as "1, 3-5, <2" becomes a list of numbers and the text that quotes
 * it. Parsing keeps typed order and repeats, drops items it cannot read and cuts ranges at a
 * bound. The flag beyond_bound reports a cut range or a number too large for the list. One test
 * measures allocated bytes, so that long input and huge bounds stay cheap.
 */
#include <gtest/gtest.h>

#include <string>

#include "allocation_counter.h"
#include "wizard/core_selection.h"

namespace zelvo::wizard {
namespace {

struct Read {
  std::string text;
  bool beyond;
};

Read read(std::string_view typed, long long bound = kLargestCoreNumber) {
  const CoreSelection selection = parse_int_range(typed, bound);
  return {selection.list_text(), selection.beyond_bound};
}

TEST(ParseIntRange, NumbersRangesAndPrefixesInTypedOrder) {
  const CoreSelection selection = parse_int_range("1, 3-5, <2, 7-6, x");
  // "<2" gives 0 to 2 with both ends included, 7-6 gives nothing because it runs downwards, and x
  // is dropped.
  EXPECT_EQ(selection.numbers(), (std::vector<long long>{1, 3, 4, 5, 0, 1, 2}));
  EXPECT_EQ(selection.list_text(), "[1, 3, 4, 5, 0, 1, 2]");
  EXPECT_FALSE(selection.beyond_bound);
}

TEST(ParseIntRange, ItemForms) {
  struct Case {
    const char* typed;
    const char* expected;
  };
  const Case cases[] = {
      {"", "[]"},
      {" , ,,", "[]"},
      {"3, 3, 1", "[3, 3, 1]"},
      {"007", "[7]"},
      {"0000", "[0]"},
      {"\t2 - 4 ", "[2, 3, 4]"},
      {"1-3-5", "[1, 2, 3]"},
      {"3-3", "[3]"},
      {"< 3", "[0, 1, 2, 3]"},
      {"<0", "[0]"},
      {"<03", "[0, 1, 2, 3]"},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.typed).text, c.expected) << c.typed;
}

TEST(ParseIntRange, ItemsWithoutDecimalBoundsAreIgnored) {
  for (const char* typed : {"a-b", "-3", "3-", "<", "<x", "<-1", "<+3", "+3", "1.5", "-", "2 3", "3--5", "<1-2"}) {
    // The 6 after each bad item shows that the item is dropped alone and the reading goes on.
    EXPECT_EQ(read(std::string(typed) + ", 6").text, "[6]") << typed;
  }
}

TEST(ParseIntRange, BoundsFarPastTheBoundAreCutWithoutExpanding) {
  struct Case {
    const char* typed;
    const char* expected;
    bool beyond;
  };
  // The bound of 5 cuts ranges, not single numbers: 99999999999 is kept without a flag, while 26
  // nines do not fit a long long and set it. A range starting past the bound keeps its first
  // number. Leading zeros do not count towards the size.
  const Case cases[] = {
      {"<99999999999", "[0, 1, 2, 3, 4, 5, ...]", true},
      {"0-4000000000, 2", "[0, 1, 2, 3, 4, 5, ..., 2]", true},
      {"4-99999999999999999999999", "[4, 5, ...]", true},
      {"100-200", "[100, ...]", true},
      {"99999999999999999999-99999999999999999999999", "[99999999999999999999, ...]", true},
      {"99999999999999999999-1", "[]", false},
      {"2-5", "[2, 3, 4, 5]", false},
      {"100-100", "[100]", false},
      {"99999999999", "[99999999999]", false},
      {"000099999999999999999999999999", "[99999999999999999999999999]", true},
      {"000000000000000000000000000005", "[5]", false},
  };
  for (const Case& c : cases) {
    const Read r = read(c.typed, 5);
    EXPECT_EQ(r.text, c.expected) << c.typed;
    EXPECT_EQ(r.beyond, c.beyond) << c.typed;
  }
}

TEST(ParseIntRange, WithoutAHostBoundAHugePrefixStopsAtTheHighestPossibleCpu) {
  const CoreSelection selection = parse_int_range("<99999999999");
  ASSERT_EQ(selection.numbers().size(), 8192U);
  EXPECT_EQ(selection.numbers().back(), 8191);
  EXPECT_TRUE(selection.beyond_bound);
  EXPECT_TRUE(selection.list_text().ends_with(", 8190, 8191, ...]"));
}

// Bytes allocated, not time taken: a reading that copied the rest of the
// answer at each item would allocate about 150 MB for these 10,000 items,
// and expanding a bound of billions before cutting it 32 GB.
TEST(ParseIntRange, TenThousandItemsAndHugeBoundsStayCheap) {
  std::string typed;
  for (int i = 0; i < 10000; ++i) typed += std::to_string(i % 8) + ", ";
  bench::AllocationProbe items;
  EXPECT_EQ(parse_int_range(typed, 23).numbers().size(), 10000U);
  // Each item is three bytes, so typed has 30,000 bytes and the limit is 1,920,000.
  EXPECT_LT(items.figures().allocated_bytes, 64 * typed.size()) << typed.size() << " bytes typed";

  std::string far;
  for (int i = 0; i < 5000; ++i) far += "<99999999999, 0-4000000000,";
  bench::AllocationProbe bounds;
  // Both forms are cut to 0 to 23, which is 24 numbers for each of the 10,000 items.
  EXPECT_EQ(parse_int_range(far, 23).numbers().size(), 10000U * 24);
  // 240,000 numbers of 8 bytes, in a vector that grows by doubling.
  EXPECT_LT(bounds.figures().allocated_bytes, 4 * 240'000 * sizeof(long long));
}

}  // namespace
}  // namespace zelvo::wizard
