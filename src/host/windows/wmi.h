#pragma once

#include <windows.h>
#include <oaidl.h>

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "host/processor_record.h"

namespace zelvo::host {

// Every Win32_Processor instance of the local machine, in the order WMI
// returns them.
Result<std::vector<ProcessorRecord>> query_win32_processors();

// A WMI property value as text, or no value when WMI left it empty (VT_NULL,
// VT_EMPTY) or it is not text.
std::optional<std::string> variant_text(const VARIANT& value);

// A WMI property value as an integer, from any integer VARIANT or from the
// decimal text WMI uses for 64-bit values; no value when empty or not a number.
std::optional<long long> variant_integer(const VARIANT& value);

}  // namespace zelvo::host
