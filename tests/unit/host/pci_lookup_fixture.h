#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "host/pci_lookup.h"
#include "host/temp_folder_test.h"

namespace zelvo::host {

// A PCI device folder of our own to look interfaces up in.
class PciLookup : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    root_ = folder() / "devices";
    std::filesystem::create_directories(root_);
  }

  std::optional<std::string> lookup(std::string_view address) {
    console::StringSource source("");
    console::Console console{source, out_, true};
    return get_interface_name_from_pci(console, address, root_);
  }

  std::filesystem::path root_;
  std::ostringstream out_;
};

}  // namespace zelvo::host
