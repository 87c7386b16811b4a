/*
 * Exercises a map with string keys that iterates in insertion order and still finds any key
 * directly. The tests change it with set, operator[] and erase, then check the order of all keys
 * by iterating or a single value by lookup. Each test builds its own map, so none depends on
 * another.
 */
#include "config/ordered_map.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zelvo::config {
namespace {

std::vector<std::string> keys_of(const OrderedMap<int>& map) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : map) keys.push_back(key);
  return keys;
}

// The value stored under `key`, or nothing: a missing key fails the
// comparison instead of dereferencing a null pointer.
std::optional<int> value_of(const OrderedMap<int>& map, const std::string& key) {
  const int* value = map.find(key);
  return value ? std::optional<int>(*value) : std::nullopt;
}

TEST(OrderedMap, ThousandsOfKeysAreFoundAfterTheIndexGrew) {
  OrderedMap<int> map;
  for (int i = 0; i < 5000; ++i) map.set("key_" + std::to_string(i), i);
  ASSERT_EQ(map.size(), 5000U);
  for (int i = 0; i < 5000; ++i) {
    const int* value = map.find("key_" + std::to_string(i));
    ASSERT_NE(value, nullptr) << i;
    EXPECT_EQ(*value, i);
  }
  // One past the last key, the empty key and a prefix shared by every stored key must all miss, so
  // a lookup has to compare whole keys.
  EXPECT_EQ(map.find("key_5000"), nullptr);
  EXPECT_EQ(map.find(""), nullptr);
  EXPECT_FALSE(map.contains("key_"));
}

TEST(OrderedMap, ReplacingKeepsThePlaceAndIndexingAppends) {
  OrderedMap<int> map;
  map.set("b", 1);
  map.set("a", 2);
  map.set("b", 3);
  map["c"] = 4;
  // "a" already holds 2, so this gives 12 and leaves its place alone, while the absent "c" above
  // was created at the end.
  map["a"] += 10;
  EXPECT_EQ(keys_of(map), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(value_of(map, "b"), 3);
  EXPECT_EQ(value_of(map, "a"), 12);
}

TEST(OrderedMap, ErasingMovesTheLaterKeysUpAndKeepsThemFound) {
  OrderedMap<int> map;
  for (int i = 0; i < 40; ++i) map.set(std::to_string(i), i);
  EXPECT_TRUE(map.erase("7"));
  EXPECT_FALSE(map.erase("7"));
  EXPECT_FALSE(map.contains("7"));
  // The 32 entries after "7" each move up one place, so a position left stale would return a
  // neighbour's value or nothing.
  for (int i = 0; i < 40; ++i) {
    if (i == 7) continue;
    EXPECT_EQ(value_of(map, std::to_string(i)), i) << i;
  }
  // An erased key does not get its old place back: it is appended like a new one.
  map.set("7", 70);
  EXPECT_EQ(keys_of(map).back(), "7");
  EXPECT_EQ(map.size(), 40U);
}

TEST(OrderedMap, CopiesAreIndependentAndEqualByEntries) {
  OrderedMap<int> map;
  map.set("x", 1);
  OrderedMap<int> copy = map;
  copy.set("y", 2);
  EXPECT_EQ(map.find("y"), nullptr);
  EXPECT_EQ(value_of(copy, "x"), 1);
  EXPECT_FALSE(map == copy);
  map.set("y", 2);
  EXPECT_TRUE(map == copy);
}

}  // namespace
}  // namespace zelvo::config
