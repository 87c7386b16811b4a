#include "apply/apply_config.h"

#include <optional>
#include <string>

#include "apply/kernelbypass_steps.h"
#include "apply/norqconfig.h"
#include "apply/template_edits.h"
#include "apply/xml_format.h"
#include "host/file_view.h"
#include "host/files.h"
#include "host/os.h"
#include "host/service_dir.h"
#include "host/utf8_path.h"
#include "run/qxdpdk_check.h"

namespace zelvo::apply {
namespace {

std::string reason_of(const host::Error& error) {
  return error.code != 0 ? host::describe_error(error.code) : error.message;
}

// The record's NORQ settings, or the error line that stops the application.
const config::Section* checked_zelvo_config(const config::ConfigDict& config_dict, console::Console& console) {
  const config::Section* zelvo_config = config_dict.find(config::kZelvoSection);
  if (zelvo_config == nullptr) {
    console::print_error(console, "Section 'zelvo_config' cannot be found in config");
    return nullptr;
  }
  if (config::present_value(*zelvo_config, "dpdk_mode") == nullptr) {
    console::print_error(console, "ZELVO mode cannot be found in config");
    return nullptr;
  }
  // Refused before anything is written: a file no XML parser can read
  // would stop the service.
  for (const auto& problem : {check_core_lists(*zelvo_config), check_xml_values(*zelvo_config)}) {
    if (problem) {
      console::print_error(console, *problem);
      return nullptr;
    }
  }
  return zelvo_config;
}

// Reads, edits and writes norqconfig.xml; false after printing why not.
bool write_norqconfig(const std::filesystem::path& folder, const config::Section& zelvo_config, bool dpdk,
                      bool windows, console::Console& console) {
  const std::filesystem::path template_path = folder / (dpdk ? kDpdkTemplate : kSocketTemplate);
  const std::string template_error = "Could not read template '" + host::utf8_from_path(template_path) + "': ";
  const host::Result<host::FileView> document = host::FileView::open(template_path);
  if (!document) {
    console::print_error(console, template_error + reason_of(document.error()));
    return false;
  }
  const host::Result<Node> tree =
      edit_norqconfig(document.value().text(), zelvo_config, dpdk ? "DPDK" : "Socket", windows, console);
  if (!tree) {
    console::print_error(console, template_error + tree.error().message);
    return false;
  }
  // The text goes to the file as it is formatted: a large template's output
  // is never held whole.
  const std::filesystem::path output_path = folder / kNorqConfigFile;
  const host::Status written = host::replace_file_atomically_with(output_path, [&](const host::WriteBytes& write) {
    prettify_xml_to(tree.value(), norqconfig_line_ending(windows), write);
  });
  if (!written) {
    console::print_error(console, "Could not write '" + host::utf8_from_path(output_path) + "': " + reason_of(written.error()));
    return false;
  }
  return true;
}

}  // namespace

bool apply_config_with(run::RunState& state, const config::ConfigDict& config_dict, const ApplyHost& on_host) {
  console::Console& console = state.console;
  const config::Section* zelvo_config = checked_zelvo_config(config_dict, console);
  if (zelvo_config == nullptr) return false;
  const bool dpdk = config::is_true(*config::present_value(*zelvo_config, "dpdk_mode"));
  if (dpdk && !run::check_qxdpdk(state)) return false;

  const std::filesystem::path folder = on_host.service_folder();
  if (!write_norqconfig(folder, *zelvo_config, dpdk, on_host.windows, console)) return false;

  bool result = true;
  if (dpdk) result = hand_over_kernelbypass_settings(state, config_dict, folder);
  if (result) {
    console.line("ZELVO configured successfully");
  } else {
    console::print_error(console, "Error during ZELVO configuration");
  }
  return result;
}

bool apply_config(run::RunState& state, const config::ConfigDict& config_dict) {
  const ApplyHost real_host{[&state] { return host::get_norq_path(state.console); }, host::is_windows()};
  return apply_config_with(state, config_dict, real_host);
}

}  // namespace zelvo::apply
