/*
 * Copies the kernel's interface names into strings before freeing its array, whose end is marked
 * by a null name; errno is saved before describe_error can disturb it.
 */
#include <net/if.h>

#include <cerrno>

#include "host/files.h"
#include "host/interfaces.h"

namespace zelvo::host {

Result<std::vector<std::string>> list_host_interfaces() {
  struct if_nameindex* const first = ::if_nameindex();
  if (first == nullptr) {
    const int code = errno;
    return Error{describe_error(code), code};
  }
  std::vector<std::string> names;
  for (const struct if_nameindex* entry = first; entry->if_name != nullptr; ++entry) {
    names.emplace_back(entry->if_name);
  }
  ::if_freenameindex(first);
  return names;
}

}  // namespace zelvo::host
