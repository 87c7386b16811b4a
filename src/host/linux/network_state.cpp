/*
 * Gathers the Linux network state from two proc route tables, the class_net and PCI folders,
 * getifaddrs and the SSH connection text. read_network_state_linux passes one NetworkState through
 * the four readers, each filling its own part, and hands it out only if all of them succeed. The
 * folder readers share names_in, which sorts its result, so the lists do not depend on the order
 * the file system returns. Failures travel back as errors carrying the system's error number.
 */
#include "host/linux/network_state.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "host/files.h"
#include "host/route_tables.h"

namespace zelvo::host {
namespace {

namespace fs = std::filesystem;

// The second case covers a plain file met where a folder was expected, as when an entry under
// class_net is not an interface folder; names_in can then treat it as empty.
bool is_missing(const std::error_code& error) {
  return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

Error listing_error(const fs::path& folder, const std::error_code& error) {
  return Error{folder.string() + ": " + error.message(), error.value()};
}

// The names in a folder, sorted; an empty list when the folder is missing
// and `missing_is_empty`.
Result<std::vector<std::string>> names_in(const fs::path& folder, bool missing_is_empty) {
  std::error_code error;
  std::vector<std::string> names;
  // The error_code forms do not throw for file system errors; a failed open or increment sets
  // error, which ends the loop.
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    names.push_back(entry->path().filename().string());
  }
  if (error && !(missing_is_empty && is_missing(error))) return listing_error(folder, error);
  // The folder may vanish halfway through the listing, so names already collected are dropped
  // rather than returned as a partial list.
  if (error) names.clear();
  std::sort(names.begin(), names.end());
  return names;
}

Status read_nic_interfaces(const fs::path& pci_devices, NetworkState& state) {
  const auto devices = names_in(pci_devices, true);
  if (!devices) return devices.error();
  for (const std::string& device : devices.value()) {
    auto interfaces = names_in(pci_devices / device / "net", true);
    if (!interfaces) return interfaces.error();
    // Only devices with at least one interface get an entry, so a lookup that finds nothing means
    // the device has no kernel interface.
    if (!interfaces->empty()) state.nic_interfaces[device] = std::move(interfaces.value());
  }
  return ok_status();
}

// An interface may vanish between the listing and the look inside it: it
// then has nothing stacked on it.
Status read_uppers(const fs::path& class_net, NetworkState& state) {
  const auto interfaces = names_in(class_net, false);
  if (!interfaces) return interfaces.error();
  for (const std::string& interface_name : interfaces.value()) {
    const auto entries = names_in(class_net / interface_name, true);
    if (!entries) return entries.error();
    std::vector<std::string> uppers;
    for (const std::string& entry : entries.value()) {
      // The prefix is 6 characters long, so "upper_vlan10" yields "vlan10".
      if (entry.starts_with("upper_")) uppers.push_back(entry.substr(6));
    }
    std::error_code error;
    // The link's target ends in the master's name. Reading it fails when there is no master, and
    // the interface then simply gets none. The search below keeps a master already listed through
    // an upper_ entry from appearing twice.
    const fs::path master = fs::read_symlink(class_net / interface_name / "master", error);
    const std::string master_name = master.filename().string();
    if (!error && std::find(uppers.begin(), uppers.end(), master_name) == uppers.end()) uppers.push_back(master_name);
    if (!uppers.empty()) state.uppers[interface_name] = std::move(uppers);
  }
  return ok_status();
}

Status read_routes(const fs::path& proc_net, NetworkState& state) {
  const Result<std::string> ipv4 = read_file(proc_net / "route");
  if (!ipv4) return ipv4.error();
  // This assignment replaces whatever routes were there, so it must come before the IPv6 routes
  // are appended.
  state.routes = parse_ipv4_routes(ipv4.value());
  const Result<std::string> ipv6 = read_file(proc_net / "ipv6_route");
  if (ipv6) {
    const std::vector<Route> routes = parse_ipv6_routes(ipv6.value());
    state.routes.insert(state.routes.end(), routes.begin(), routes.end());
  } else if (ipv6.error().code != ENOENT) {  // without IPv6 the table is absent
    return ipv6.error();
  }
  return ok_status();
}

// The socket structures already hold addresses in network byte order, so the bytes are copied
// unchanged. Families other than IPv4 and IPv6 give no value.
std::optional<IpAddress> address_of(const struct sockaddr* socket_address) {
  IpAddress address;
  if (socket_address->sa_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const struct sockaddr_in*>(socket_address);
    std::memcpy(address.bytes.data(), &v4->sin_addr, 4);
    return address;
  }
  if (socket_address->sa_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const struct sockaddr_in6*>(socket_address);
    address.v6 = true;
    std::memcpy(address.bytes.data(), &v6->sin6_addr, 16);
    return address;
  }
  return std::nullopt;
}

Status read_addresses(NetworkState& state) {
  struct ifaddrs* first = nullptr;
  if (::getifaddrs(&first) != 0) {
    const int code = errno;
    return Error{"getifaddrs: " + describe_error(code), code};
  }
  for (const struct ifaddrs* entry = first; entry != nullptr; entry = entry->ifa_next) {
    // getifaddrs reports an interface without an address with a null ifa_addr, which address_of
    // would dereference.
    if (entry->ifa_addr == nullptr || entry->ifa_name == nullptr) continue;
    if (const std::optional<IpAddress> address = address_of(entry->ifa_addr)) {
      state.addresses.push_back(InterfaceAddress{entry->ifa_name, *address});
    }
  }
  ::freeifaddrs(first);
  return ok_status();
}

}  // namespace

Result<NetworkState> read_network_state_linux(const LinuxNetworkRoots& roots, std::string_view ssh_connection) {
  NetworkState state;
  // The braced list runs all four readers, in the order written, before the loop looks at any
  // result. A failure therefore does not stop the later readers, and the first failing one in this
  // order supplies the error.
  for (const Status& step : {read_routes(roots.proc_net, state), read_uppers(roots.class_net, state),
                             read_nic_interfaces(roots.pci_devices, state), read_addresses(state)}) {
    if (!step) return step.error();
  }
  if (const std::optional<std::string_view> server = ssh_server_field(ssh_connection)) {
    // Text that is not an address leaves ssh_server without a value instead of failing the read.
    state.ssh_server = parse_ip_address(*server);
  }
  return state;
}

Result<NetworkState> read_network_state(std::string_view ssh_connection) {
  return read_network_state_linux(LinuxNetworkRoots{}, ssh_connection);
}

}  // namespace zelvo::host
