#include "host/pci_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "host/files.h"
#include "host/pci_lookup_fixture.h"

namespace zelvo::host {
namespace {

namespace fs = std::filesystem;

// A self-referencing symbolic link and its ELOOP text are Linux matters.
using PciLookupLinux = PciLookup;

TEST_F(PciLookupLinux, AFailedListingPrintsAPlainErrorLine) {
  // A symbolic link that points at itself cannot be listed (ELOOP), even by root.
  fs::create_directories(root_ / "0000:af:00.0");
  const fs::path net = root_ / "0000:af:00.0" / "net";
  fs::create_symlink("net", net);
  EXPECT_EQ(lookup("0000:af:00.0"), std::nullopt);
  EXPECT_EQ(out_.str(), "Error: cannot list " + net.string() + ": Too many levels of symbolic links\n");
}

}  // namespace
}  // namespace zelvo::host
