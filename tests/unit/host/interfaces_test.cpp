/*
 * Checks how host interface names are merged with virtual ones and how comma-separated items are
 * counted.
 */
#include "host/interfaces.h"

#include <gtest/gtest.h>

namespace zelvo::host {
namespace {

using Names = std::vector<std::string>;

// Names starting with veth are dropped and the rest keep their order: in the first case veth3
// goes, then veth0 and veth1 follow eth0. A count of -1 appends nothing.
TEST(WithVirtualInterfaces, DropsTheHostsVethNamesAndAppendsTheRequestedOnes) {
  struct Case {
    Names os_names;
    int nb_v_nics;
    Names expected;
  };
  const Case cases[] = {
      {{"lo", "eth0", "veth3"}, 2, {"lo", "eth0", "veth0", "veth1"}},
      {{"lo", "br-veth0"}, 0, {"lo", "br-veth0"}},           // only a leading veth marks one of ours
      {{"veth0", "lo", "veth7", "Veth1"}, 0, {"lo", "Veth1"}},  // case-sensitive
      {{"lo", "veth"}, 1, {"lo", "veth0"}},
      {{}, 0, {}},
      {{}, 3, {"veth0", "veth1", "veth2"}},
      {{"eth0"}, -1, {"eth0"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(with_virtual_interfaces(c.os_names, c.nb_v_nics), c.expected);
  }
}

// The count is commas plus one, except that empty text gives 0: "a,b," has two commas and counts
// 3.
TEST(CountSubstrings, CountsCommaSeparatedItemsEmptyOnesIncluded) {
  EXPECT_EQ(count_substrings(""), 0u);
  EXPECT_EQ(count_substrings("a"), 1u);
  EXPECT_EQ(count_substrings("a,b"), 2u);
  EXPECT_EQ(count_substrings("a,b,"), 3u);
  EXPECT_EQ(count_substrings(","), 2u);
  EXPECT_EQ(count_substrings(" a , b "), 2u);
  EXPECT_EQ(count_substrings("0000:3b:00.0,0000:3b:00.1,0000:5e:00.0"), 3u);
}

}  // namespace
}  // namespace zelvo::host
