#include "host/windows/wide_text.h"

#include "text/utf16_conversion.h"

namespace zelvo::host {

// The Windows API's wchar_t is a UTF-16 unit: the same converters as the
// console's, so both treat broken text alike.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring to_wide(std::string_view utf8) {
  text::Utf8ToUtf16 converter;
  std::u16string units = converter.convert(utf8);
  units += converter.finish();  // after convert: it holds back what convert left unfinished
  return std::wstring(units.begin(), units.end());
}

std::string to_utf8(std::wstring_view wide) {
  const std::u16string units(wide.begin(), wide.end());
  text::Utf16ToUtf8 converter;
  std::string utf8 = converter.convert(units);
  utf8 += converter.finish();
  return utf8;
}

}  // namespace zelvo::host
