// The bodies for a host that is neither Linux nor Windows. The program
// refuses to run there (the rights check fails with "Os not supported"), but
// it must still build, so every OS operation has a body: one that says so.
#include "console/exit_status.h"
#include "host/arguments.h"
#include "host/cpu_topology.h"
#include "host/file_view.h"
#include "host/interfaces.h"
#include "host/network_state.h"
#include "host/os.h"
#include "host/privileges.h"
#include "host/process.h"
#include "host/ptp_probe.h"
#include "host/service_dir.h"
#include "host/startup.h"
#include "host/utf8_path.h"

namespace zelvo::host {
namespace {

void say_not_supported(console::Console& console) { console.line(kOsNotSupported); }

}  // namespace

std::string_view host_os_name() { return "Unsupported"; }

// No rights check exists for this host: the run ends at once, saying why.
bool has_required_rights() { return false; }

std::string_view missing_rights_message() { return kOsNotSupported; }

void load_host_facts(console::Console&, std::vector<ProcessorRecord>&) {}

std::vector<std::string> command_arguments(int argc, char** argv) { return arguments_as_given(argc, argv); }

// Paths are byte strings here: no conversion at all.
std::filesystem::path path_from_utf8(std::string_view utf8) { return std::filesystem::path(std::string(utf8)); }

std::string utf8_from_path(const std::filesystem::path& path) { return path.native(); }

// No mapping here: the content is read into memory.
Result<FileView> FileView::open(const std::filesystem::path& path) { return read(path); }

std::optional<CpuTopology> get_cpu_topology(console::Console& console, const std::vector<ProcessorRecord>&) {
  say_not_supported(console);
  return std::nullopt;
}

bool is_hardware_ptp_available(console::Console& console, const std::string&) {
  say_not_supported(console);
  return false;
}

std::filesystem::path get_norq_path(console::Console& console) {
  say_not_supported(console);
  throw FatalExit{kExitFailure};
}

bool is_qxdpdk_installed() { return false; }

Result<std::vector<std::string>> list_host_interfaces() { return Error{std::string(kOsNotSupported), 0}; }

Result<ProcessResult> run_shell_command(const std::string&, const ProcessOptions&) {
  return Error{std::string(kOsNotSupported), 0};
}

Result<NetworkState> read_network_state(std::string_view) {
  return Error{"the network cannot be read on this system", 0};
}

}  // namespace zelvo::host
