/*
 * Answers from fixed paths; an existence check that fails with an error counts as not installed.
 */
#include <system_error>

#include "host/service_dir.h"

namespace zelvo::host {

std::filesystem::path get_norq_path(console::Console&) { return "/usr/share/nostrel/norq"; }

bool is_qxdpdk_installed() {
  std::error_code ignored;
  return std::filesystem::exists("/usr/lib/libqxapi.so", ignored);
}

}  // namespace zelvo::host
