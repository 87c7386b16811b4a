#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "base/result.h"
#include "host/process.h"

namespace zelvo::host {

// Whether `interface_name` can timestamp PTP packets in hardware. Linux asks
// `ethtool -T`; a run that cannot start or gives undecodable output prints
// the plain line "Error: {reason}" and answers false. Windows always answers
// false and runs nothing. Defined per OS.
bool is_hardware_ptp_available(console::Console& console, const std::string& interface_name);

// The ethtool command line that reports an interface's timestamping abilities.
std::vector<std::string> ethtool_timestamping_command(const std::string& interface_name);

// Whether the report of `ethtool -T` lists the hardware clock and both
// hardware timestamping directions.
bool reports_hardware_ptp(std::string_view ethtool_output);

// The answer for a finished (or failed) ethtool run: prints "Error: {reason}"
// when it could not run or its output is not UTF-8 text. The exit status is
// not consulted: the report alone decides.
bool judge_ethtool_run(console::Console& console, const Result<ProcessResult>& run);

// Whether `bytes` decode as UTF-8 (no overlong forms, surrogates or code
// points beyond U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

}  // namespace zelvo::host
