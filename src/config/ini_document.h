#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelvo::config {

// A key as the file states it, before references and literals are read.
struct RawKey {
  std::string name;
  std::vector<std::string> lines;  // the first line's value, then its continuation lines
  int line = 0;                    // where the key line stands in the file
  std::string value() const;       // the lines joined, trailing empty lines dropped
};

// A section's keys in file order, found by name.
struct RawSection {
  std::string name;
  std::vector<RawKey> keys;
  std::unordered_map<std::string, std::size_t> index;

  const RawKey* find(const std::string& key) const {
    const auto it = index.find(key);
    return it == index.end() ? nullptr : &keys[it->second];
  }
};

// The file's sections as written; `defaults` holds every DEFAULT section's keys.
struct RawDocument {
  RawSection defaults{"DEFAULT", {}, {}};
  std::vector<RawSection> sections;
};

}  // namespace zelvo::config
