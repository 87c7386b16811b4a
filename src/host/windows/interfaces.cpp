/*
 * Lists the friendly names of the host's adapters, walking the linked records that
 * read_adapter_list returns.
 */
#include "host/interfaces.h"

#include "host/windows/adapters.h"
#include "host/windows/wide_text.h"

namespace zelvo::host {

Result<std::vector<std::string>> list_host_interfaces() {
  Result<AdapterList> adapters =
      read_adapter_list(GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER);
  if (!adapters) return adapters.error();
  std::vector<std::string> names;
  for (const IP_ADAPTER_ADDRESSES* adapter = adapters->first(); adapter != nullptr; adapter = adapter->Next) {
    // A nameless adapter still gets an entry, an empty string, so the list has one item per
    // record.
    names.push_back(adapter->FriendlyName != nullptr ? to_utf8(adapter->FriendlyName) : std::string());
  }
  return names;
}

}  // namespace zelvo::host
