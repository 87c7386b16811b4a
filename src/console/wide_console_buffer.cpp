/*
 * Collects UTF-8 bytes in a fixed array and hands them on as UTF-16. A full array or a flush calls
 * drain, which converts the bytes, expands line feeds and writes the result. The converter lives
 * across drains, so finish has to come last to collect what it still holds.
 */
#include "console/wide_console_buffer.h"

#include <string>

namespace zelvo::console {
namespace {

std::u16string with_crlf(std::u16string_view units) {
  std::u16string text;
  text.reserve(units.size() + units.size() / 16);
  for (const char16_t unit : units) {
    if (unit == u'\n') text += u'\r';
    text += unit;
  }
  return text;
}

}  // namespace

WideConsoleBuffer::WideConsoleBuffer(WriteUnits write) : write_(std::move(write)) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

bool WideConsoleBuffer::drain() {
  const std::string_view bytes(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  // Only the pointers are reset; `bytes` still views the array, which stays untouched until the
  // conversion is done. Bytes of a refused write are not offered again.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  const std::u16string units = with_crlf(converter_.convert(bytes));
  return units.empty() || write_(units);
}

WideConsoleBuffer::int_type WideConsoleBuffer::overflow(int_type byte) {
  if (!drain()) return traits_type::eof();
  // An eof argument brings no byte to store, and not_eof keeps the success from reading as a
  // failure.
  if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
  *pptr() = traits_type::to_char_type(byte);
  pbump(1);
  return byte;
}

int WideConsoleBuffer::sync() { return drain() ? 0 : -1; }

bool WideConsoleBuffer::finish() {
  // The result is kept rather than returned at once, so the converter's rest is still written
  // after a failed drain.
  const bool drained = drain();
  const std::u16string rest = converter_.finish();
  return drained && (rest.empty() || write_(rest));
}

}  // namespace zelvo::console
