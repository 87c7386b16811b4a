#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "apply/xml_encoding_tables.h"

namespace zelvo::apply {

// An encoding that a document's declaration may name, as the XML reader
// reads it.
struct XmlEncoding {
  tables::EncodingKind kind;
  // For kSingleByte: the code point of each byte, tables::kUndefinedByte
  // where the encoding has none.
  const char16_t* table = nullptr;
};

// The name as Python's codec registry normalizes it before looking it up:
// lower case, each run of characters other than letters, digits and '.'
// made one '_', none at either end.
std::string normalized_encoding_name(std::string_view name);

// The encoding of that name as Python's codec registry finds it (the
// aliases first, then the codecs' own names), or no value for a name that
// names no text encoding.
std::optional<XmlEncoding> find_xml_encoding(std::string_view name);

// The name expat's own decoder of that kind answers to, or nullptr when
// expat has none (single- and multi-byte code pages).
const char* expat_decoder_name(tables::EncodingKind kind);

// Whether a document that starts with these bytes may be in that encoding.
// Like expat, it tells UTF-16 from its byte order mark or its first '<',
// and takes every other start for bytes: a declaration of another width or
// byte order is wrong about the document.
bool fits_document_start(tables::EncodingKind kind, std::string_view document);

// Whether the document starts with the UTF-8 byte order mark (EF BB BF).
bool starts_with_utf8_mark(std::string_view document);

}  // namespace zelvo::apply
