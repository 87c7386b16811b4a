// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
// clang-format on

#include <cwchar>

#include "host/interfaces.h"

namespace zelvo::host {
namespace {

std::string to_utf8(const wchar_t* wide) {
  const int length = static_cast<int>(std::wcslen(wide));
  if (length == 0) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide, length, text.data(), size, nullptr, nullptr);
  return text;
}

Error adapters_error(ULONG code) {
  return Error{"GetAdaptersAddresses failed with system error " + std::to_string(code), static_cast<int>(code)};
}

}  // namespace

Result<std::vector<std::string>> list_host_interfaces() {
  constexpr ULONG kFlags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
  ULONG size = 16 * 1024;
  std::vector<unsigned char> buffer;
  ULONG code = ERROR_BUFFER_OVERFLOW;
  // The adapter set may grow between the sizing call and the next one: retry a few times.
  for (int attempt = 0; attempt < 4 && code == ERROR_BUFFER_OVERFLOW; ++attempt) {
    buffer.resize(size);
    code = ::GetAdaptersAddresses(AF_UNSPEC, kFlags, nullptr,
                                  reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  std::vector<std::string> names;
  if (code == ERROR_NO_DATA) return names;
  if (code != NO_ERROR) return adapters_error(code);
  for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter != nullptr;
       adapter = adapter->Next) {
    names.push_back(to_utf8(adapter->FriendlyName));
  }
  return names;
}

}  // namespace zelvo::host
