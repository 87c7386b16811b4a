/*
 * Checks the interface listing against the kernel of the machine running the tests.
 */
#include <net/if.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "host/interfaces.h"

namespace zelvo::host {
namespace {

TEST(ListHostInterfaces, GivesTheKernelsInterfacesInIndexOrder) {
  auto names = list_host_interfaces();
  ASSERT_TRUE(names.ok()) << names.error().message;
  EXPECT_NE(std::find(names->begin(), names->end(), "lo"), names->end());
  // Kernel indexes start at 1 and if_nametoindex gives 0 for an unknown name, so starting from 0
  // also catches a name the kernel does not know.
  unsigned previous = 0;
  for (const std::string& name : *names) {
    const unsigned index = ::if_nametoindex(name.c_str());
    EXPECT_GT(index, previous) << name;
    previous = index;
  }
}

TEST(GetNicsList, AppendsTheVirtualNamesToTheHostsList) {
  auto names = get_nics_list(2);
  ASSERT_TRUE(names.ok());
  ASSERT_GE(names->size(), 3u);
  EXPECT_EQ(names->at(names->size() - 2), "veth0");
  EXPECT_EQ(names->back(), "veth1");
  EXPECT_NE(std::find(names->begin(), names->end(), "lo"), names->end());
}

}  // namespace
}  // namespace zelvo::host
