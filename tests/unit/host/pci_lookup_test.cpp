/*
 * Looks interfaces up in a made-up devices folder, where a device's interfaces are the entries of
 * its net subfolder. The tests fix which entry is chosen, that a missing interface is silent, and
 * that the address is taken as a single folder name.
 */
#include "host/pci_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "host/files.h"
#include "host/pci_lookup_fixture.h"

namespace zelvo::host {
namespace {

namespace fs = std::filesystem;


TEST_F(PciLookup, GivesTheOnlyInterfaceOfTheDevice) {
  fs::create_directories(root_ / "0000:3b:00.0" / "net" / "ens1f0np0");
  EXPECT_EQ(lookup("0000:3b:00.0"), "ens1f0np0");
  EXPECT_EQ(out_.str(), "");
}

TEST_F(PciLookup, GivesTheFirstEntryTheDirectoryLists) {
  const fs::path net = root_ / "0000:5e:00.1" / "net";
  for (const char* name : {"zeta", "alpha", "mid"}) fs::create_directories(net / name);
  // The order of a directory listing is unspecified, so the expected name is read from the same
  // folder and not assumed to be "alpha" or "zeta".
  const fs::path first_listed = fs::directory_iterator(net)->path().filename();
  EXPECT_EQ(lookup("0000:5e:00.1"), first_listed.string());
}

TEST_F(PciLookup, NoValueWithoutMessageWhenThereIsNoInterface) {
  fs::create_directories(root_ / "0000:00:1f.6");                // no net folder
  fs::create_directories(root_ / "0000:00:1f.7" / "net");        // an empty one
  EXPECT_EQ(lookup("0000:00:1f.6"), std::nullopt);
  EXPECT_EQ(lookup("0000:00:1f.7"), std::nullopt);
  EXPECT_EQ(lookup("0000:99:00.0"), std::nullopt);               // no such device
  EXPECT_EQ(out_.str(), "");
}

TEST_F(PciLookup, AnAddressCannotLeadOutOfTheDevicesFolder) {
  // A folder beside the devices that a crafted address would reach.
  fs::create_directories(folder() / "net" / "outside");
  // Joined unchecked, "../other" would reach this net folder and ".." the one created above, and
  // each would yield "outside".
  fs::create_directories(folder() / "other" / "net" / "outside");
  for (const char* address : {"..", "../other", ".", "", "0000:3b:00.0/../..", "a/b"}) {
    EXPECT_EQ(lookup(address), std::nullopt) << address;
  }
  // The explicit length keeps the null inside the address; without it the view would end after
  // "x".
  EXPECT_EQ(lookup(std::string_view("x\0y", 3)), std::nullopt);
  EXPECT_EQ(out_.str(), "");
}

}  // namespace
}  // namespace zelvo::host
