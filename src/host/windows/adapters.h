#pragma once

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
// clang-format on

#include <vector>

#include "base/result.h"

namespace zelvo::host {

// The adapters GetAdaptersAddresses reports with `flags`, in the buffer that
// holds their linked records.
class AdapterList {
 public:
  explicit AdapterList(std::vector<unsigned char> buffer) : buffer_(std::move(buffer)) {}
  // The first record, or null when there is none.
  const IP_ADAPTER_ADDRESSES* first() const {
    return buffer_.empty() ? nullptr : reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer_.data());
  }

 private:
  std::vector<unsigned char> buffer_;
};

Result<AdapterList> read_adapter_list(ULONG flags);

}  // namespace zelvo::host
