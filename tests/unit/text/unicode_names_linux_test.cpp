// Every character name and alias of the data files the build read is found
// through the packed name table, and names that are not there are not.
// Linux only: it reads the build host's Unicode data files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "text/unicode_props.h"

namespace zelvo::text {
namespace {

// Fields of the data file's lines, split at ';', comments cut.
std::vector<std::vector<std::string>> records(const std::string& path) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    line = line.substr(0, line.find('#'));
    if (line.empty()) continue;
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t end; (end = line.find(';', start)) != std::string::npos; start = end + 1) {
      fields.push_back(line.substr(start, end - start));
    }
    fields.push_back(line.substr(start));
    rows.push_back(fields);
  }
  return rows;
}

// Every name the table should know, with its code: the names of single
// characters, then the aliases that are not also a name.
std::map<std::string, char32_t> expected_names() {
  std::map<std::string, char32_t> names;
  for (const auto& fields : records(ZELVO_UNICODE_DIR "/UnicodeData.txt")) {
    if (fields.size() > 2 && !fields[1].starts_with("<")) {
      names.emplace(fields[1], static_cast<char32_t>(std::strtoul(fields[0].c_str(), nullptr, 16)));
    }
  }
  for (const auto& fields : records(ZELVO_UNICODE_DIR "/NameAliases.txt")) {
    if (fields.size() == 3) names.emplace(fields[1], static_cast<char32_t>(std::strtoul(fields[0].c_str(), nullptr, 16)));
  }
  return names;
}

TEST(CharacterNameTable, FindsEveryNameAndAliasOfTheDataFiles) {
  const auto names = expected_names();
  ASSERT_GT(names.size(), 30000U);
  std::size_t wrong = 0;
  for (const auto& [name, code] : names) {
    // Algorithmic names are matched by rule, not through the table.
    if (name.starts_with("CJK UNIFIED IDEOGRAPH-") || name.starts_with("HANGUL SYLLABLE ")) continue;
    const auto found = lookup_character_name(name);
    if (found != code && ++wrong <= 10) ADD_FAILURE() << name;
  }
  EXPECT_EQ(wrong, 0U);
}

TEST(CharacterNameTable, NamesNextToRealOnesAreNotFound) {
  const auto names = expected_names();
  std::size_t wrong = 0;
  for (const auto& [name, code] : names) {
    // One letter more, one letter less: keys that sort between table entries.
    for (const std::string& near : {name + "A", name.substr(0, name.size() - 1), name + " "}) {
      if (names.count(near) || near.empty()) continue;
      if (lookup_character_name(near) && ++wrong <= 10) ADD_FAILURE() << '"' << near << '"';
    }
  }
  EXPECT_EQ(wrong, 0U);
  EXPECT_EQ(lookup_character_name(""), std::nullopt);
  EXPECT_EQ(lookup_character_name("!"), std::nullopt);       // before the first name
  EXPECT_EQ(lookup_character_name("ZZZZZZZZ"), std::nullopt);  // after the last
}

}  // namespace
}  // namespace zelvo::text
