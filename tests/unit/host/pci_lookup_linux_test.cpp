#include "host/pci_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "host/files.h"

namespace zelvo::host {
namespace {

namespace fs = std::filesystem;

// A self-referencing symbolic link and its ELOOP text are Linux matters.
class PciLookupLinux : public testing::Test {
 protected:
  void SetUp() override {
    auto dir = TempDir::create("pci-devices");
    ASSERT_TRUE(dir.ok());
    dir_.emplace(std::move(dir.value()));
    root_ = dir_->path() / "devices";
    fs::create_directories(root_);
  }

  std::optional<std::string> lookup(std::string_view address) {
    console::StringSource source("");
    console::Console console{source, out_, true};
    return get_interface_name_from_pci(console, address, root_);
  }

  std::optional<TempDir> dir_;
  fs::path root_;
  std::ostringstream out_;
};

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
