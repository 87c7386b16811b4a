/*
 * Copies well-formed sequences through and puts one U+FFFD for each broken one, advancing by the
 * length read_utf8_sequence reports, which is at least one, so the loop ends.
 */
#include "text/utf8_repair.h"

#include "text/utf8.h"

namespace zelvo::text {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::string replace_invalid_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const Utf8Sequence sequence = read_utf8_sequence(bytes, at);
    if (sequence.valid) {
      text.append(bytes.substr(at, sequence.length));
    } else {
      text += kReplacement;
    }
    at += sequence.length;
  }
  return text;
}

}  // namespace zelvo::text
