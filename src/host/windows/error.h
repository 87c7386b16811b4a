#pragma once

#include <string>

#include "base/result.h"

namespace zelvo::host {

// The Error for a failed Windows API call that set `win32_code`: "{what}: "
// and a description. Its code is the nearest errno number (EIO when none
// fits), so callers test a failure the same way on every host.
Error windows_error(const std::string& what, unsigned long win32_code);

// The errno number nearest to a Windows error code, or 0 when none fits.
int errno_for_windows_error(unsigned long win32_code);

}  // namespace zelvo::host
