#include "host/windows/adapters.h"

#include <string>

namespace zelvo::host {

Result<AdapterList> read_adapter_list(ULONG flags) {
  ULONG size = 16 * 1024;
  std::vector<unsigned char> buffer;
  ULONG code = ERROR_BUFFER_OVERFLOW;
  // The adapter set may grow between the sizing call and the next one: retry a few times.
  for (int attempt = 0; attempt < 4 && code == ERROR_BUFFER_OVERFLOW; ++attempt) {
    buffer.resize(size);
    code = ::GetAdaptersAddresses(AF_UNSPEC, flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()),
                                  &size);
  }
  if (code == ERROR_NO_DATA) return AdapterList({});
  if (code != NO_ERROR) {
    return Error{"GetAdaptersAddresses failed with system error " + std::to_string(code), static_cast<int>(code)};
  }
  return AdapterList(std::move(buffer));
}

}  // namespace zelvo::host
