/*
 * Keeps the key names written by the Ansible filter in step with the C++ key table. The test
 * searches deploy/ for the filter's source, picks the quoted names out of its KEYS tuple as plain
 * text without running Python, and compares them in order with keys_in_saved_order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/zelvo_keys.h"

namespace zelvo::config {
namespace {

// The Ansible filter that writes saved files, wherever deploy/ holds it.
std::filesystem::path saved_file_filter() {
  const std::filesystem::path deploy = std::filesystem::path(ZELVO_SOURCE_DIR) / "deploy";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(deploy)) {
    if (entry.path().filename() == "zelvo_saved_file.py") return entry.path();
  }
  return {};
}

// The quoted names of the filter's KEYS tuple, in order.
std::vector<std::string> filter_keys(const std::string& source) {
  std::vector<std::string> keys;
  // The leading newline accepts KEYS only at the start of a line, so an indented or longer name
  // ending in KEYS is passed over.
  const std::size_t start = source.find("\nKEYS = (");
  if (start == std::string::npos) return keys;
  const std::size_t end = source.find("\n)", start);
  std::size_t at = start;
  while ((at = source.find('"', at)) != std::string::npos && at < end) {
    const std::size_t close = source.find('"', at + 1);
    keys.push_back(source.substr(at + 1, close - at - 1));
    // Going on after the closing quote makes the next search find an opening quote, not the same
    // closing one.
    at = close + 1;
  }
  return keys;
}

TEST(ZelvoKeys, TheAnsibleFilterSavesTheTablesKeysInTheSavedOrder) {
  const std::filesystem::path filter = saved_file_filter();
  // An empty path means nothing was found, and stopping here gives a clearer message than a
  // mismatch against an empty list.
  ASSERT_FALSE(filter.empty()) << "no zelvo_saved_file.py under deploy/";
  std::ifstream in(filter);
  std::ostringstream source;
  source << in.rdbuf();
  std::vector<std::string> expected;
  for (const Key key : keys_in_saved_order()) expected.push_back(name_of(key));
  EXPECT_EQ(filter_keys(source.str()), expected) << filter;
}

}  // namespace
}  // namespace zelvo::config
