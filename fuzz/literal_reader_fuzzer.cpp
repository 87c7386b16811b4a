// Reads arbitrary bytes as a literal. Whatever reads has a text form, and that
// form reads back to the same form, except where Python's own forms do not
// read back (complex numbers such as (-0-2j), inf, nan, Ellipsis) or carry no
// order (sets of several elements).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/literal/literal_reader.h"
#include "config/value.h"
#include "text/utf8.h"

namespace {

using zelvo::config::Value;

bool reads_back(const Value& value) {
  switch (value.kind) {
    case Value::Kind::kComplex:
    case Value::Kind::kEllipsis: return false;
    case Value::Kind::kFloat: return std::isfinite(value.real);
    case Value::Kind::kSet:
      if (value.items.size() > 1) return false;
      [[fallthrough]];
    case Value::Kind::kList:
    case Value::Kind::kTuple:
    case Value::Kind::kDict:  // keys and values alike
      for (const Value& item : value.items) {
        if (!reads_back(item)) return false;
      }
      return true;
    default: return true;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (zelvo::text::find_invalid_utf8(text)) return 0;  // values are read from decoded files only
  const auto value = zelvo::config::read_literal(text);
  if (!value || !reads_back(*value)) return 0;
  const std::string form = zelvo::config::text_form(Value::list({*value}));
  const auto again = zelvo::config::read_literal(form);
  if (!again || zelvo::config::text_form(*again) != form) std::abort();
  return 0;
}
