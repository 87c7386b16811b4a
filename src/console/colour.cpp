/*
 * Wraps text in colour escapes, decides whether colour applies, and measures text in characters.
 */
#include "console/colour.h"

#include <cstdlib>

namespace zelvo::console {
namespace {

std::string wrap(std::string_view s, std::string_view code, bool colour) {
  if (!colour) return std::string(s);
  std::string out;
  // Nine bytes of escapes for a two-digit code: 2 to open, 2 digits, 1 for the m, 4 for the reset.
  out.reserve(s.size() + 9);
  out += "\x1b[";
  out += code;
  out += 'm';
  out += s;
  out += "\x1b[0m";
  return out;
}

}  // namespace

std::string red_str(std::string_view s, bool colour) { return wrap(s, "31", colour); }
std::string yellow_str(std::string_view s, bool colour) { return wrap(s, "33", colour); }
std::string blue_str(std::string_view s, bool colour) { return wrap(s, "34", colour); }

bool colour_wanted(bool windows, const char* no_color) {
  return !windows && (no_color == nullptr || *no_color == '\0');
}

bool colour_for_this_process(bool windows) { return colour_wanted(windows, std::getenv("NO_COLOR")); }

// The bytes C3 A9 count as 1: the lead byte is counted, while A9 masked with C0 gives 80 and is
// skipped.
std::size_t display_length(std::string_view utf8) {
  std::size_t count = 0;
  for (const char c : utf8) {
    // Continuation bytes (10xxxxxx) belong to the character before them.
    if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U) ++count;
  }
  return count;
}

}  // namespace zelvo::console
