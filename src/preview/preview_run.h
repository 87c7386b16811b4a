#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "preview/handover_summary.h"
#include "config/zelvo_record.h"
#include "preview/host_checks.h"
#include "config/config_dict.h"
#include "console/console.h"

namespace zelvo::preview {

// What zelvo_preview was asked to do.
struct PreviewOptions {
  std::string config_file;
  std::optional<std::string> output;  // where to write the new norqconfig.xml as well
  bool strict = false;                // a warning counts as trouble
};

// What the preview asks of the host, so that tests can place the service
// folder anywhere and hand in the host's facts as data.
struct PreviewHost {
  std::function<std::filesystem::path()> service_folder;
  std::function<HostFacts(std::vector<std::string>& warnings)> facts;
  std::function<HandoverPreview(const config::ZelvoRecord&, const config::ConfigDict&, const std::filesystem::path&)>
      handover;
  bool windows = false;
};

// Reads the configuration file as the file run does, builds the
// norqconfig.xml that applying it would write and prints the unified diff
// from today's file (or "No change to {path}"), in DPDK mode what the
// kernel-bypass hand-over would pass, then one warning line per host check
// that fails. Writes nothing on the host; only `output`, when given and
// when nothing went wrong, receives the new text. Returns kPreviewNoChange,
// kPreviewChanged or kPreviewTrouble: where the application would stop
// before writing (an unreadable or malformed file, a missing or unparsable
// template, a package that cannot be loaded), after the line the file run
// prints; an --output that names the configuration file or a file of the
// service folder, or that cannot be written; with `strict`, any warning.
int preview_with(console::Console& console, const PreviewOptions& options, const PreviewHost& on_host);

// The same on this host.
int preview(console::Console& console, const PreviewOptions& options);

// The warning for an error line that the template edits print `repeats`
// times in a row and after which the application goes on: it names the
// template's problem and quotes the line.
std::string template_warning(std::string_view template_path, std::string_view error, std::size_t repeats);

// A warning line: "WARNING : " and the message, in yellow.
void print_warning(console::Console& console, std::string_view message);

// Text for a console that turns every "\n" into the host's line ending
// (`crlf_console`: Windows): each "\r\n" in `text` becomes "\n", so that the
// console does not write "\r\r\n".
std::string for_console(std::string_view text, bool crlf_console);

}  // namespace zelvo::preview
