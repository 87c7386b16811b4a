/*
 * Turns UTF-16 console reads into a stream of bytes. next() gives out the held bytes, then an end
 * that is due, and only then reads again; take() refills the bytes and sets the flags.
 */
#include "console/console_line_source.h"

namespace zelvo::console {
namespace {

constexpr char16_t kCtrlZ = 0x1A;

}  // namespace

std::optional<char> ConsoleLineSource::next() {
  for (;;) {
    if (position_ < bytes_.size()) return bytes_[position_++];
    if (end_due_) {
      end_due_ = false;
      return std::nullopt;
    }
    const std::optional<std::u16string> units = read_();
    if (!units) {
      // Gone for good: half a surrogate pair that will never be completed.
      bytes_ = converter_.finish();
      position_ = 0;
      end_due_ = true;
      continue;
    }
    // No flag is set here, so a later call reads the console again.
    if (units->empty()) return std::nullopt;
    take(*units);
  }
}

void ConsoleLineSource::take(std::u16string_view units) {
  bytes_.clear();
  position_ = 0;
  if (skipping_to_line_end_) {
    const std::size_t line_end = units.find(u'\n');
    if (line_end == std::u16string_view::npos) return;
    skipping_to_line_end_ = false;
    units.remove_prefix(line_end + 1);
  }
  const std::size_t ctrl_z = units.find(kCtrlZ);
  if (ctrl_z == std::u16string_view::npos) {
    bytes_ = converter_.convert(units);
    return;
  }
  bytes_ = converter_.convert(units.substr(0, ctrl_z));
  bytes_ += converter_.finish();
  end_due_ = true;
  // With "ab", Ctrl-Z, "cd\n" in one read this is false; without the line feed, following reads
  // are dropped up to one.
  skipping_to_line_end_ = units.find(u'\n', ctrl_z) == std::u16string_view::npos;
}

}  // namespace zelvo::console
