/*
 * Builds the ethtool query and judges what came back. A run passes through three gates in order:
 * it must have started, its output must decode as UTF-8, and the text must then name every needed
 * ability. The last two work on bytes alone and run nothing.
 */
#include "host/ptp_probe.h"

namespace zelvo::host {

std::vector<std::string> ethtool_timestamping_command(const std::string& interface_name) {
  // The name stays one separate argument whatever it holds: no shell sees it.
  return {"ethtool", "-T", interface_name};
}

// A plain substring search, so the order and layout of the report do not matter; one absent
// ability is enough for false.
bool reports_hardware_ptp(std::string_view ethtool_output) {
  for (const std::string_view needed : {"hardware-raw-clock", "hardware-transmit", "hardware-receive"}) {
    if (ethtool_output.find(needed) == std::string_view::npos) return false;
  }
  return true;
}

bool judge_ethtool_run(console::Console& console, const Result<ProcessResult>& run) {
  if (!run) {
    console.line("Error: " + run.error().message);
    return false;
  }
  if (!is_valid_utf8(run.value().out)) {
    console.line("Error: the output of ethtool is not valid UTF-8 text");
    return false;
  }
  return reports_hardware_ptp(run.value().out);
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    unsigned char low = 0x80;   // bounds of the first continuation byte
    unsigned char high = 0xBF;
    if (lead < 0x80) {
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;   // overlong
      if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;   // overlong
      if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
      // Continuation bytes without a lead (0x80 to 0xBF), 0xC0 and 0xC1, which could only start
      // overlong forms, and 0xF5 upward.
      return false;
    }
    // A sequence cut off at the end fails here, before the loop reads past it: E2 82 has two bytes
    // left but needs three.
    if (bytes.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      // Only the first continuation byte has narrowed bounds: E0 80 80 fails because 80 is below
      // A0.
      const unsigned char min = k == 1 ? low : 0x80;
      const unsigned char max = k == 1 ? high : 0xBF;
      if (next < min || next > max) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace zelvo::host
