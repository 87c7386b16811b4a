#include <string>
#include <vector>

#include "apply/kernelbypass_plan.h"
#include "apply/kernelbypass_steps.h"
#include "apply/template_edits.h"
#include "console/colour.h"
#include "host/files.h"
#include "host/process.h"

namespace zelvo::apply {
namespace {

constexpr const char* kApplyFailed = "Failed to apply the QXDPDK configuration - ";
constexpr const char* kSyncFailed = "Failed to configure mellanox NIC sync - ";

// Why a finished child failed, or an empty text when it succeeded.
std::string failure_of(const Result<host::ProcessResult>& run, const std::string& program) {
  if (!run) return run.error().message;
  if (run.value().status != 0) return program + " exited with status " + std::to_string(run.value().status);
  return {};
}

// Writes the package's settings file and runs the settings tool on it
// (`applied` tells whether it ran); the reason of a failure, or an empty text.
std::string save_and_apply(kernelbypass::Package& package, const kernelbypass::SaveConfigRequest& request,
                           console::Console& console, bool& applied) {
  const Result<std::filesystem::path> settings_file = host::create_private_temp_file("qxconfig_");
  if (!settings_file) return "cannot create a temporary file: " + settings_file.error().message;
  // The package has printed why its call failed; the settings tool must not
  // run on a file it may have left empty or half written.
  if (!package.save_config(request, settings_file.value().string())) return "the package's save_config call failed";
  console.flush();
  const std::string program = "qxconfig_apply.py";
  applied = true;
  const std::vector<std::string> command{program, "-s", settings_file.value().string()};
  return failure_of(host::run_program(command, {host::Output::kDiscard}), program);
}

// The steps that go through the package, up to the settings tool; the
// Mellanox addresses of the selection are left in `mellanox` once known.
// Returns the reason of a failure, or an empty text.
std::string hand_over_to_package(run::RunState& state, const config::ZelvoRecord& record,
                                 std::vector<std::string>& mellanox, bool& applied) {
  const config::Value* nics = record.nics();
  if (nics == nullptr) return "no NICs are selected ('nics' is missing)";
  if (!state.package) return "the package is not loaded";
  kernelbypass::Package& package = *state.package;
  const auto nic_list = package.get_nic_list();
  if (!nic_list) return "the package's NIC list is not available";
  const std::vector<kernelbypass::NicRecord> selected = select_nics(*nic_list, *nics);
  mellanox = mellanox_addresses(selected);
  const auto numa_nodes = package.get_numa_entries();
  if (!numa_nodes) return "the package's NUMA nodes are not available";
  const kernelbypass::SaveConfigRequest request =
      build_save_config_request(selected, *numa_nodes, isolated_cores(record));
  return save_and_apply(package, request, state.console, applied);
}

}  // namespace

bool hand_over_kernelbypass_settings(run::RunState& state, const config::ZelvoRecord& record,
                                     const config::ConfigDict&, const std::filesystem::path& service_folder) {
  console::Console& console = state.console;
  bool result = true;

  std::vector<std::string> mellanox;
  bool applied = false;
  const std::string apply_failure = hand_over_to_package(state, record, mellanox, applied);
  if (!apply_failure.empty()) {
    console::print_error(console, kApplyFailed + apply_failure);
    result = false;
  }
  // Once the settings went to the settings tool, a reboot makes them take
  // effect, whatever the tool answered.
  if (applied) {
    console.line(console::yellow_str("You need to reboot the system to apply the new configuration", console.colour));
  }

  if (const auto command = nic_sync_command(service_folder, record, mellanox)) {
    console.flush();
    const std::string failure =
        failure_of(host::run_program(*command, {host::Output::kDiscard, host::Output::kDiscard}), "python3");
    if (!failure.empty()) {
      console::print_error(console, kSyncFailed + failure);
      result = false;
    }
  }
  return result;
}

}  // namespace zelvo::apply
