/*
 * Looks up a NIC's kernel interface by listing one folder under the devices root. The address is
 * checked before it becomes part of a path, and the listing's error then decides between silence
 * and a printed line.
 */
#include "host/pci_lookup.h"

#include <cerrno>
#include <system_error>

namespace zelvo::host {
namespace {

// A device name is one path component: it may not lead out of the devices folder.
bool is_plain_device_name(std::string_view name) {
  return !name.empty() && name != "." && name.find('/') == std::string_view::npos &&
         name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// The second code arises when a component of the path exists but is no folder.
bool is_missing(const std::error_code& error) {
  return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

}  // namespace

std::optional<std::string> get_interface_name_from_pci(console::Console& console, std::string_view pci_address,
                                                       const std::filesystem::path& root) {
  if (!is_plain_device_name(pci_address)) return std::nullopt;
  const std::filesystem::path folder = root / std::string(pci_address) / "net";
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  // An empty folder gives the end iterator without an error, so it must be ruled out before the
  // entry is read.
  if (!error && entries != std::filesystem::directory_iterator()) return entries->path().filename().string();
  if (error && !is_missing(error)) {
    console.line("Error: cannot list " + folder.string() + ": " + error.message());
  }
  return std::nullopt;
}

}  // namespace zelvo::host
