#include "apply/xml_encodings.h"

#include <algorithm>

namespace zelvo::apply {
namespace {

bool is_ascii_letter_or_digit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

const tables::EncodingName* find_name(std::string_view name) {
  const tables::EncodingName* first = tables::kEncodingNames;
  const tables::EncodingName* last = first + tables::kEncodingNameCount;
  const tables::EncodingName* found = std::lower_bound(
      first, last, name, [](const tables::EncodingName& entry, std::string_view wanted) { return std::string_view(entry.name) < wanted; });
  return found != last && std::string_view(found->name) == name ? found : nullptr;
}

enum class DocumentStart { kBytes, kUtf16Le, kUtf16Be };

// expat's own guess from the first two bytes, before it reads a declaration.
DocumentStart document_start(std::string_view document) {
  if (document.size() < 2) return DocumentStart::kBytes;
  const auto first = static_cast<unsigned char>(document[0]);
  const auto second = static_cast<unsigned char>(document[1]);
  if ((first == 0xFF && second == 0xFE) || (first == '<' && second == 0)) return DocumentStart::kUtf16Le;
  if ((first == 0xFE && second == 0xFF) || (first == 0 && second == '<')) return DocumentStart::kUtf16Be;
  return DocumentStart::kBytes;
}

}  // namespace

// Python also drops letters beyond ASCII; expat passes only ASCII names
// ([A-Za-z][A-Za-z0-9._-]*), so every other byte is simply punctuation here.
std::string normalized_encoding_name(std::string_view name) {
  std::string normalized;
  bool punctuation = false;
  for (const char c : name) {
    if (is_ascii_letter_or_digit(c) || c == '.') {
      if (punctuation && !normalized.empty()) normalized += '_';
      normalized += ascii_lower(c);
      punctuation = false;
    } else {
      punctuation = true;
    }
  }
  return normalized;
}

std::optional<XmlEncoding> find_xml_encoding(std::string_view name) {
  const std::string normalized = normalized_encoding_name(name);
  const tables::EncodingName* entry = find_name(normalized);
  // An alias may also be found with '_' for the dots (ANSI_X3.4.1968).
  if (entry == nullptr && normalized.find('.') != std::string::npos) {
    std::string undotted = normalized;
    std::replace(undotted.begin(), undotted.end(), '.', '_');
    entry = find_name(undotted);
    if (entry != nullptr && !entry->alias) entry = nullptr;
  }
  if (entry == nullptr) return std::nullopt;
  XmlEncoding encoding{entry->kind};
  if (entry->kind == tables::EncodingKind::kSingleByte) encoding.table = tables::kSingleByteTables[entry->table];
  return encoding;
}

const char* expat_decoder_name(tables::EncodingKind kind) {
  switch (kind) {
    case tables::EncodingKind::kUtf8:
      return "UTF-8";
    case tables::EncodingKind::kUtf16:
      return "UTF-16";
    case tables::EncodingKind::kUtf16Le:
      return "UTF-16LE";
    case tables::EncodingKind::kUtf16Be:
      return "UTF-16BE";
    case tables::EncodingKind::kSingleByte:
    case tables::EncodingKind::kMultiByte:
      break;
  }
  return nullptr;
}

bool fits_document_start(tables::EncodingKind kind, std::string_view document) {
  const DocumentStart start = document_start(document);
  switch (kind) {
    case tables::EncodingKind::kUtf16:
      return start != DocumentStart::kBytes;
    case tables::EncodingKind::kUtf16Le:
      return start == DocumentStart::kUtf16Le;
    case tables::EncodingKind::kUtf16Be:
      return start == DocumentStart::kUtf16Be;
    case tables::EncodingKind::kUtf8:
    case tables::EncodingKind::kSingleByte:
    case tables::EncodingKind::kMultiByte:
      break;
  }
  return start == DocumentStart::kBytes;
}

bool starts_with_utf8_mark(std::string_view document) { return document.starts_with("\xEF\xBB\xBF"); }

}  // namespace zelvo::apply
