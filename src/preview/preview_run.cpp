/*
 * Performs a dry run of applying a configuration file: preview binds the real host's functions
 * into a PreviewHost, and preview_with does the work through it. The configuration becomes a
 * record, the record and a template become the new text, and that text is diffed against today's
 * file. Failures before the diff return kPreviewTrouble at once, while lesser problems gather in
 * one warnings vector that is printed after the diff. The write to options.output comes last, so
 * earlier trouble leaves that file untouched.
 */
#include "preview/preview_run.h"

#include <sstream>
#include <system_error>

#include "preview/host_facts.h"
#include "preview/handover.h"
#include "preview/refused_output.h"
#include "preview/unified_diff.h"
#include "apply/norqconfig.h"
#include "apply/template_edits.h"
#include "apply/xml_format.h"
#include "config/config_file.h"
#include "console/captured_text.h"
#include "console/colour.h"
#include "console/exit_status.h"
#include "host/files.h"
#include "host/os.h"
#include "host/service_dir.h"
#include "host/utf8_path.h"

namespace zelvo::preview {
namespace {

// Today's norqconfig.xml, empty when there is none yet; no value after an
// error line when it exists but cannot be read.
std::optional<std::string> read_today(const std::filesystem::path& path, console::Console& console) {
  std::error_code ignored;
  // The error_code overload reports a failed lookup as false instead of throwing. The empty text
  // is diffed like any other, so a first file shows up as all additions.
  if (!std::filesystem::exists(path, ignored)) return std::string();
  Result<std::string> text = host::read_file(path);
  if (!text) {
    console::print_error(console, "Could not read '" + host::utf8_from_path(path) + "': " + host::reason_of(text.error()));
    return std::nullopt;
  }
  return std::move(text.value());
}

// The messages of the error lines in `text`, in order; any other line is
// left out.
std::vector<std::string> error_messages(std::string_view text) {
  constexpr std::string_view kPrefix = "ERROR : ";
  std::vector<std::string> messages;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a newline still counts: end becomes the size, and start = end + 1 then
    // ends the loop.
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (line.starts_with(kPrefix)) messages.emplace_back(line.substr(kPrefix.size()));
    start = end + 1;
  }
  return messages;
}

// The new norqconfig.xml text, built by the application's own code; no
// value after the error line that the application would print as well
// (a template that is missing or cannot be parsed). The edits' own error
// lines, after which the application goes on, become warnings that name
// the template and quote what the application would print.
std::optional<std::string> new_norqconfig(const std::filesystem::path& folder, const config::ZelvoRecord& record,
                                          bool dpdk, bool windows, console::Console& console,
                                          std::vector<std::string>& warnings) {
  std::ostringstream printed;
  // Error lines go into a string first because their meaning depends on the result: without a tree
  // they are fatal and printed as errors, with a tree they turn into warnings.
  console::Console capture{console.in, printed, false};
  const std::optional<apply::Node> tree = apply::build_norqconfig(folder, record, dpdk, windows, capture);
  const std::vector<std::string> errors = error_messages(printed.str());
  if (!tree) {
    for (const std::string& message : errors) console::print_error(console, message);
    return std::nullopt;
  }
  const std::string template_path = host::utf8_from_path(folder / apply::template_name(dpdk));
  // Only neighbouring equal messages merge: A, A, B gives one warning for A with repeats 2 and one
  // for B, while A, B, A gives three. The body moves i past each run.
  for (std::size_t i = 0; i < errors.size();) {
    std::size_t repeats = 1;
    while (i + repeats < errors.size() && errors[i + repeats] == errors[i]) ++repeats;
    warnings.push_back(template_warning(template_path, errors[i], repeats));
    i += repeats;
  }
  return apply::prettify_xml(*tree, apply::norqconfig_line_ending(windows));
}

}  // namespace

void print_warning(console::Console& console, std::string_view message) {
  console.line(console::yellow_str("WARNING : " + std::string(message), console.colour));
}

std::string template_warning(std::string_view template_path, std::string_view error, std::size_t repeats) {
  std::string problem = "does not fit the edits";
  // What follows the prefix completes the phrase "has more than one"; the whole error is still
  // quoted below.
  if (error.starts_with(apply::kMultipleTagsError)) {
    problem = "has more than one " + std::string(error.substr(apply::kMultipleTagsError.size()));
  }
  std::string warning = "the template '" + std::string(template_path) + "' " + problem +
                        ": applying this file would print \"ERROR : " + std::string(error) + "\"";
  if (repeats > 1) warning += " " + std::to_string(repeats) + " times";
  return warning;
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
  // Checked before the hand-over, the template and the host facts, so a refused path ends the run
  // with no diff printed.
  if (options.output) {
    const auto refusal =
        refused_output(host::path_from_utf8(*options.output), host::path_from_utf8(options.config_file), folder);
    if (refusal) {
      console::print_error(console, *refusal);
      return kPreviewTrouble;
    }
  }
  // The application checks the package before it reads the template, and
  // stops there when the package cannot be loaded.
  HandoverPreview handover;
  if (dpdk) {
    handover = on_host.handover(*record, *config_dict, folder);
    if (handover.application_stops) return kPreviewTrouble;
  }
  // Starts with the hand-over's warnings; those of the template, the host facts, the record check
  // and the NIC check follow, and they are printed in this order.
  std::vector<std::string> warnings(handover.warnings);
  const std::optional<std::string> after = new_norqconfig(folder, *record, dpdk, on_host.windows, console, warnings);
  if (!after) return kPreviewTrouble;
  const std::optional<std::string> before = read_today(today_path, console);
  if (!before) return kPreviewTrouble;

  // The callback receives the same vector and can add its own warnings, ahead of the misfits
  // inserted below.
  const HostFacts facts = on_host.facts(warnings);
  const std::vector<std::string> misfits = check_record_on_host(
      *record, facts, virtual_interface_count(*config_dict, dpdk, on_host.windows, handover.other_nics));
  warnings.insert(warnings.end(), misfits.begin(), misfits.end());
  // Without network facts there is nothing to compare the NICs with, so the check is skipped.
  if (facts.network) {
    const std::vector<std::string> active =
        check_active_nics(handed_over_nics(*config_dict, dpdk, on_host.windows), *facts.network);
    warnings.insert(warnings.end(), active.begin(), active.end());
  }

  const std::string today_label = host::utf8_from_path(today_path);
  const std::string diff = unified_diff(*before, *after, today_label, options.output.value_or(today_label));
  // unified_diff is empty only for equal texts, since otherwise it begins with its two label
  // lines; the exit status rests on this too.
  const bool changed = !diff.empty();
  if (changed) {
    console.write(for_console(diff, on_host.windows));
  } else {
    console.line("No change to " + today_label);
  }
  for (const std::string& line : handover.lines) console.line(line);
  for (const std::string& warning : warnings) print_warning(console, warning);

  // Trouble writes nothing.
  if (options.strict && !warnings.empty()) return kPreviewTrouble;
  if (options.output) {
    // The text goes out as built, not in its for_console form, so the file keeps the line endings
    // chosen by norqconfig_line_ending.
    const Status written = host::replace_file_atomically(host::path_from_utf8(*options.output), *after);
    if (!written) {
      console::print_error(console, "Could not write '" + *options.output + "': " + host::reason_of(written.error()));
      return kPreviewTrouble;
    }
  }
  return changed ? kPreviewChanged : kPreviewNoChange;
}

int preview(console::Console& console, const PreviewOptions& options) {
  // The lambdas hold console by reference, which works because real_host lives no longer than this
  // call.
  const PreviewHost real_host{
      [&console] { return host::get_norq_path(console); },
      read_host_facts,
      [&console](const config::ZelvoRecord& record, const config::ConfigDict& config_dict,
                 const std::filesystem::path& folder) { return preview_handover(console, record, config_dict, folder); },
      host::is_windows(),
  };
  return preview_with(console, options, real_host);
}

}  // namespace zelvo::preview
