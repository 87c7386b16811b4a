#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "host/files.h"

namespace zelvo::host {

// A test with a private temporary folder of its own, removed after it.
class TempFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    auto made = TempDir::create("zelvo-test-");
    ASSERT_TRUE(made.ok()) << made.error().message;
    folder_.emplace(std::move(made.value()));
  }

  const std::filesystem::path& folder() const { return folder_->path(); }

  // The names of what the folder holds, sorted.
  std::vector<std::filesystem::path> entry_names() const {
    std::vector<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::optional<TempDir> folder_;
};

}  // namespace zelvo::host
