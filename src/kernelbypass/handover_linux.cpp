#include "kernelbypass/handover.h"

#include <string>
#include <vector>

#include "console/colour.h"
#include "host/files.h"
#include "host/process.h"
#include "kernelbypass/handover_plan.h"
#include "kernelbypass/handover_request.h"

namespace zelvo::kernelbypass {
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
std::string save_and_apply(Package& package, const SaveConfigRequest& request, console::Console& console,
                           bool& applied) {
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

}  // namespace

bool hand_over_settings(console::Console& console, Package* package, const config::ZelvoRecord& record,
                        const config::ConfigDict&, const std::filesystem::path& service_folder) {
  bool result = true;

  const HandoverRequest asked = ask_handover_request(package, record);
  bool applied = false;
  const std::string apply_failure =
      asked.request ? save_and_apply(*package, *asked.request, console, applied) : asked.failure;
  if (!apply_failure.empty()) {
    console::print_error(console, kApplyFailed + apply_failure);
    result = false;
  }
  // Once the settings went to the settings tool, a reboot makes them take
  // effect, whatever the tool answered.
  if (applied) {
    console.line(console::yellow_str("You need to reboot the system to apply the new configuration", console.colour));
  }

  if (const auto command = nic_sync_command(service_folder, record, asked.mellanox)) {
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

}  // namespace zelvo::kernelbypass
