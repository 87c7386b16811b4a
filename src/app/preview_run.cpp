/*
 * Works out what applying a configuration file would change and reports it. preview_with reads and
 * checks the file, builds the new XML, loads today's text, then gathers the handover and host
 * facts, collecting their warnings in one list. After that it prints the diff, the handover lines
 * and the warnings, and writes the output file if one was requested. The service folder, host
 * facts, handover and OS flag come through PreviewHost, which preview fills with the real
 * functions.
 */
#include "app/preview_run.h"

#include <system_error>

#include "app/host_facts.h"
#include "app/preview_handover.h"
#include "app/unified_diff.h"
#include "apply/norqconfig.h"
#include "apply/xml_format.h"
#include "config/config_file.h"
#include "console/captured_text.h"
#include "console/colour.h"
#include "console/exit_status.h"
#include "host/files.h"
#include "host/os.h"
#include "host/service_dir.h"
#include "host/utf8_path.h"

namespace zelvo::app {
namespace {

// Today's norqconfig.xml, empty when there is none yet; no value after an
// error line when it exists but cannot be read.
std::optional<std::string> read_today(const std::filesystem::path& path, console::Console& console) {
  std::error_code ignored;
  // The error_code form does not throw. An absent file becomes empty text, so the diff then shows
  // each new line as added.
  if (!std::filesystem::exists(path, ignored)) return std::string();
  host::Result<std::string> text = host::read_file(path);
  if (!text) {
    console::print_error(console, "Could not read '" + host::utf8_from_path(path) + "': " + host::reason_of(text.error()));
    return std::nullopt;
  }
  return std::move(text.value());
}

// The new norqconfig.xml text; no value when the template is missing (a
// warning) or cannot be used (an error line, and `trouble` set).
std::optional<std::string> new_norqconfig(const std::filesystem::path& folder, const config::ZelvoRecord& record,
                                          bool dpdk, bool windows, console::Console& console,
                                          std::vector<std::string>& warnings, bool& trouble) {
  const std::filesystem::path template_path = folder / apply::template_name(dpdk);
  std::error_code ignored;
  if (!std::filesystem::exists(template_path, ignored)) {
    warnings.push_back("the template '" + host::utf8_from_path(template_path) +
                       "' is missing: applying this file would fail");
    return std::nullopt;
  }
  const std::optional<apply::Node> tree = apply::build_norqconfig(folder, record, dpdk, windows, console);
  // Both failures return no value; only trouble tells the caller to stop instead of carrying on
  // with a warning.
  if (!tree) {
    trouble = true;
    return std::nullopt;
  }
  return apply::prettify_xml(*tree, apply::norqconfig_line_ending(windows));
}

}  // namespace

void print_warning(console::Console& console, std::string_view message) {
  console.line(console::yellow_str("WARNING : " + std::string(message), console.colour));
}

std::string for_console(std::string_view text, bool crlf_console) {
  return crlf_console ? console::crlf_to_lf(text) : std::string(text);
}

int preview_with(console::Console& console, const PreviewOptions& options, const PreviewHost& on_host) {
  const std::optional<config::ConfigDict> config_dict = config::read_config_file(console, options.config_file);
  if (!config_dict) return kPreviewTrouble;
  const std::optional<config::ZelvoRecord> record = apply::checked_zelvo_record(*config_dict, console);
  if (!record) return kPreviewTrouble;
  const bool dpdk = record->dpdk_mode();

  const std::filesystem::path folder = on_host.service_folder();
  const std::filesystem::path today_path = folder / apply::kNorqConfigFile;
  std::vector<std::string> warnings;
  bool trouble = false;
  const std::optional<std::string> after =
      new_norqconfig(folder, *record, dpdk, on_host.windows, console, warnings, trouble);
  if (trouble) return kPreviewTrouble;
  const std::optional<std::string> before = read_today(today_path, console);
  if (!before) return kPreviewTrouble;

  HandoverPreview handover;
  // This must precede the record check, which counts virtual interfaces with handover.other_nics.
  // Outside DPDK mode handover stays default-constructed.
  if (dpdk) handover = on_host.handover(*record, *config_dict, folder);
  warnings.insert(warnings.end(), handover.warnings.begin(), handover.warnings.end());
  const HostFacts facts = on_host.facts(warnings);
  const std::vector<std::string> misfits = check_record_on_host(
      *record, facts, virtual_interface_count(*config_dict, dpdk, on_host.windows, handover.other_nics));
  warnings.insert(warnings.end(), misfits.begin(), misfits.end());
  if (facts.network) {
    const std::vector<std::string> active =
        check_active_nics(handed_over_nics(*config_dict, dpdk, on_host.windows), *facts.network);
    warnings.insert(warnings.end(), active.begin(), active.end());
  }

  const std::string today_label = host::utf8_from_path(today_path);
  bool changed = true;  // a missing template leaves the outcome unknown
  if (after) {
    // unified_diff returns an empty text exactly when both texts are equal byte for byte, so a
    // difference in line endings alone counts as a change. options.output only supplies the label
    // of the new side here.
    const std::string diff = unified_diff(*before, *after, today_label, options.output.value_or(today_label));
    changed = !diff.empty();
    if (changed) {
      // Only the displayed diff is converted; the comparison and the --output file keep the line
      // endings of the XML text.
      console.write(for_console(diff, on_host.windows));
    } else {
      console.line("No change to " + today_label);
    }
  }
  for (const std::string& line : handover.lines) console.line(line);
  for (const std::string& warning : warnings) print_warning(console, warning);

  // Written even when nothing changed, and skipped when a missing template left no text. A failed
  // write gives kPreviewTrouble although the diff is already shown.
  if (after && options.output) {
    const host::Status written = host::replace_file_atomically(host::path_from_utf8(*options.output), *after);
    if (!written) {
      console::print_error(console, "Could not write '" + *options.output + "': " + host::reason_of(written.error()));
      return kPreviewTrouble;
    }
  }
  // Tested after the write, so strict mode changes the status but not the output. A missing
  // template is a warning too: it gives kPreviewTrouble here and kPreviewChanged without strict.
  if (options.strict && !warnings.empty()) return kPreviewTrouble;
  return changed ? kPreviewChanged : kPreviewNoChange;
}

// real_host is filled by position, so its entries must follow the member order of PreviewHost. The
// lambdas hold a reference to console, which outlives this call.
int preview(console::Console& console, const PreviewOptions& options) {
  const PreviewHost real_host{
      [&console] { return host::get_norq_path(console); },
      read_host_facts,
      [&console](const config::ZelvoRecord& record, const config::ConfigDict& config_dict,
                 const std::filesystem::path& folder) { return preview_handover(console, record, config_dict, folder); },
      host::is_windows(),
  };
  return preview_with(console, options, real_host);
}

}  // namespace zelvo::app
