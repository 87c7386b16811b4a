#pragma once

#include <cstddef>
#include <cstdint>

// Encoding names and single-byte code tables, generated at build time from
// Python's codec registry by generate_xml_encoding_tables.py.
namespace zelvo::apply::tables {

enum class EncodingKind : std::uint8_t { kUtf8, kUtf16, kUtf16Le, kUtf16Be, kSingleByte, kMultiByte };

// The entry of a byte that the encoding leaves undefined.
inline constexpr char16_t kUndefinedByte = 0xFFFF;

// A name as the codec registry spells it: lower case, one '_' for each run
// of other characters than letters, digits and '.'. The name is held in
// place, not by pointer, so the table needs no relocation at load time.
struct EncodingName {
  char name[24];
  EncodingKind kind;
  bool alias;          // an alias, not a codec's own name
  std::uint8_t table;  // index into kSingleByteTables when kind is kSingleByte
};

// The code point of each byte, kUndefinedByte where there is none.
extern const char16_t kSingleByteTables[][256];
extern const std::size_t kSingleByteTableCount;

// Sorted by name (byte order).
extern const EncodingName kEncodingNames[];
extern const std::size_t kEncodingNameCount;

}  // namespace zelvo::apply::tables
