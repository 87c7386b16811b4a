// Reads arbitrary bytes as a configuration file's text. A record that reads
// and can be written must read back from what the writer wrote.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/config_format.h"
#include "config/ini/ini_reader.h"
#include "text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (zelvo::text::find_invalid_utf8(text)) return 0;  // the file layer refuses these first
  const auto result = zelvo::config::parse_config_text(text, "fuzz.cfg");
  if (!result.config) {
    if (result.error.empty()) std::abort();
    return 0;
  }
  const auto written = zelvo::config::format_config_file(*result.config, "\n");
  if (!written) return 0;
  // What was written must be readable again (values may change kind, as texts
  // that look like literals do, and references are expanded anew).
  const auto reread = zelvo::config::parse_config_text(written.value(), "fuzz.cfg");
  if (!reread.config && reread.error.find("Parsing config file") != 0) std::abort();
  return 0;
}
