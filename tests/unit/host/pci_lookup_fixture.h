#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "host/files.h"
#include "host/pci_lookup.h"

namespace zelvo::host {

// A PCI device folder of our own to look interfaces up in.
class PciLookup : public testing::Test {
 protected:
  void SetUp() override {
    auto dir = TempDir::create("pci-devices");
    ASSERT_TRUE(dir.ok());
    dir_.emplace(std::move(dir.value()));
    root_ = dir_->path() / "devices";
    std::filesystem::create_directories(root_);
  }

  std::optional<std::string> lookup(std::string_view address) {
    console::StringSource source("");
    console::Console console{source, out_, true};
    return get_interface_name_from_pci(console, address, root_);
  }

  std::optional<TempDir> dir_;
  std::filesystem::path root_;
  std::ostringstream out_;
};

}  // namespace zelvo::host
