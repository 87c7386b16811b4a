#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/unicode_props.h"
#include "text/unicode_tables.h"

namespace zelvo::text {
namespace {

// The jamo parts of Hangul syllable names, as the Unicode standard lists them.
constexpr const char* kLeading[] = {"G", "GG", "N", "D", "DD", "R", "M", "B", "BB", "S",
                                    "SS", "", "J", "JJ", "C", "K", "T", "P", "H"};
constexpr const char* kVowel[] = {"A",  "AE", "YA", "YAE", "EO", "E",  "YEO", "YE", "O",  "WA", "WAE",
                                  "OE", "YO", "U",  "WEO", "WE", "WI", "YU",  "EU", "YI", "I"};
constexpr const char* kTrailing[] = {"",  "G",  "GG", "GS", "N",  "NJ", "NH", "D",  "L",  "LG",
                                     "LM", "LB", "LS", "LT", "LP", "LH", "M",  "B",  "BS", "S",
                                     "SS", "NG", "J",  "C",  "K",  "T",  "P",  "H"};
constexpr char32_t kSyllableBase = 0xAC00;

constexpr std::string_view kHangulPrefix = "HANGUL SYLLABLE ";
constexpr std::string_view kIdeographPrefix = "CJK UNIFIED IDEOGRAPH-";

// The longest part of `table` that starts `rest` (letters compared exactly),
// as its index; the matched part is removed from `rest`.
template <std::size_t N>
std::optional<int> take_jamo(std::string_view& rest, const char* const (&table)[N]) {
  std::optional<int> best;
  std::size_t best_length = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const std::string_view part = table[i];
    if ((!best || part.size() > best_length) && rest.substr(0, part.size()) == part) {
      best = static_cast<int>(i);
      best_length = part.size();
    }
  }
  if (best) rest.remove_prefix(best_length);
  return best;
}

std::optional<char32_t> hangul_syllable(std::string_view jamo) {
  const auto leading = take_jamo(jamo, kLeading);
  const auto vowel = take_jamo(jamo, kVowel);
  const auto trailing = take_jamo(jamo, kTrailing);
  if (!leading || !vowel || !trailing || !jamo.empty()) return std::nullopt;
  constexpr int kVowels = 21;
  constexpr int kTrailings = 28;
  return kSyllableBase + static_cast<char32_t>((*leading * kVowels + *vowel) * kTrailings + *trailing);
}

std::optional<char32_t> unified_ideograph(std::string_view hex) {
  if (hex.size() != 4 && hex.size() != 5) return std::nullopt;
  char32_t code = 0;
  for (const char c : hex) {
    if (c >= '0' && c <= '9') {
      code = code * 16 + static_cast<char32_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      code = code * 16 + static_cast<char32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
  }
  const tables::CodeRange* end = tables::kUnifiedIdeographRanges + tables::kUnifiedIdeographRangesCount;
  const bool unified = std::any_of(tables::kUnifiedIdeographRanges, end, [code](const tables::CodeRange& range) {
    return code >= range.first && code <= range.last;
  });
  return unified ? std::optional<char32_t>(code) : std::nullopt;
}

// The entries of one front-coded block of the name table, in order (the
// layout is described in unicode_tables.h).
class NameBlock {
 public:
  explicit NameBlock(std::size_t block)
      : at_(start(block)),
        left_(std::min(tables::kNamesPerBlock, tables::kCharacterNamesCount - block * tables::kNamesPerBlock)) {}

  // The first name of `block`, which shares nothing with an entry before it.
  static std::string_view first_name(std::size_t block) {
    const char* entry = start(block);
    return {entry + 2, byte(entry[1])};
  }

  // Moves to the next entry; false after the last one.
  bool next() {
    if (left_ == 0) return false;
    const std::size_t shared = byte(at_[0]);
    const std::size_t rest = byte(at_[1]);
    name_.resize(shared);
    name_.append(at_ + 2, rest);
    const char* code = at_ + 2 + rest;
    code_ = static_cast<char32_t>(byte(code[0]) << 16 | byte(code[1]) << 8 | byte(code[2]));
    at_ = code + 3;
    --left_;
    return true;
  }

  std::string_view name() const { return name_; }
  char32_t code() const { return code_; }

 private:
  static std::size_t byte(char c) { return static_cast<unsigned char>(c); }
  static const char* start(std::size_t block) {
    const std::uint32_t place = tables::kCharacterNameBlocks[block];
    return tables::kCharacterNameChunks[place >> 16] + (place & 0xFFFFU);
  }

  const char* at_;
  std::size_t left_;
  std::string name_;
  char32_t code_ = 0;
};

std::optional<char32_t> find_in_name_table(std::string_view upper) {
  // The block to walk is the last one whose first name is not after the key.
  std::size_t low = 0;
  std::size_t high = tables::kCharacterNameBlocksCount;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (NameBlock::first_name(middle) <= upper) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == 0) return std::nullopt;
  NameBlock block(low - 1);
  while (block.next()) {
    const int order = block.name().compare(upper);
    if (order == 0) return block.code();
    if (order > 0) break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<char32_t> lookup_character_name(std::string_view name) {
  // The algorithmic names are matched in exact case, as Python 3.11 does.
  if (name.starts_with(kHangulPrefix)) return hangul_syllable(name.substr(kHangulPrefix.size()));
  if (name.starts_with(kIdeographPrefix)) return unified_ideograph(name.substr(kIdeographPrefix.size()));

  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return find_in_name_table(upper);
}

}  // namespace zelvo::text
