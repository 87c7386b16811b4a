/*
 * Carries one configuration from its check to the closing message. apply_config supplies the real
 * host, and apply_config_with does the work: it checks the record, checks the package in DPDK
 * mode, asks for the service folder, writes the XML file and, in DPDK mode, hands the settings
 * over. A failure up to and including the XML write returns at once, so the closing line reports
 * only what follows it.
 */
#include "apply/apply_config.h"

#include <optional>
#include <string>

#include "apply/norqconfig.h"
#include "apply/xml_format.h"
#include "host/files.h"
#include "host/os.h"
#include "host/service_dir.h"
#include "host/utf8_path.h"
#include "kernelbypass/check.h"
#include "kernelbypass/handover.h"

namespace zelvo::apply {
namespace {

// Builds norqconfig.xml and writes it; false after printing why not.
bool write_norqconfig(const std::filesystem::path& folder, const config::ZelvoRecord& record, bool dpdk,
                      bool windows, console::Console& console) {
  const std::optional<Node> tree = build_norqconfig(folder, record, dpdk, windows, console);
  if (!tree) return false;
  // The text goes to the file as it is formatted: a large template's output
  // is never held whole.
  const std::filesystem::path output_path = folder / kNorqConfigFile;
  // The formatting callback returns nothing, so a write that fails is seen only in `written`.
  const Status written = host::replace_file_atomically_with(output_path, [&](const host::WriteBytes& write) {
    prettify_xml_to(*tree, norqconfig_line_ending(windows), write);
  });
  if (!written) {
    console::print_error(console, "Could not write '" + host::utf8_from_path(output_path) + "': " + host::reason_of(written.error()));
    return false;
  }
  return true;
}

}  // namespace

bool apply_config_with(run::RunState& state, const config::ConfigDict& config_dict, const ApplyHost& on_host) {
  console::Console& console = state.console;
  const std::optional<config::ZelvoRecord> record = checked_zelvo_record(config_dict, console);
  if (!record) return false;
  const bool dpdk = record->dpdk_mode();
  // This runs before the folder is asked for, so a failed package check leaves norqconfig.xml as
  // it was.
  if (dpdk && !kernelbypass::check_qxdpdk(console, state.package)) return false;

  const std::filesystem::path folder = on_host.service_folder();
  if (!write_norqconfig(folder, *record, dpdk, on_host.windows, console)) return false;

  bool result = true;
  // The new norqconfig.xml is already in place here, and a failed hand-over does not restore the
  // old one.
  if (dpdk) result = kernelbypass::hand_over_settings(console, state.package.get(), *record, config_dict, folder);
  if (result) {
    console.line("ZELVO configured successfully");
  } else {
    console::print_error(console, "Error during ZELVO configuration");
  }
  return result;
}

bool apply_config(run::RunState& state, const config::ConfigDict& config_dict) {
  // The folder lookup runs only when apply_config_with calls it; `state` is captured by reference,
  // which holds because the host object ends with this call.
  const ApplyHost real_host{[&state] { return host::get_norq_path(state.console); }, host::is_windows()};
  return apply_config_with(state, config_dict, real_host);
}

}  // namespace zelvo::apply
