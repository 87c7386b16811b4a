#include "preview/entry.h"

#include <iostream>
#include <string>

#include "preview/command_line.h"
#include "preview/preview_run.h"
#include "cli/program_start.h"
#include "console/exit_status.h"

namespace zelvo::preview {

int run_preview_main(int argc, char** argv) {
  cli::ProgramConsole start;
  console::Console& console = start.console;

  const cli::ProgramArguments arguments = cli::program_arguments(argc, argv, "zelvo_preview");
  const CommandLine command_line = parse_command_line(arguments.args);
  if (command_line.action == CommandLine::Action::kHelp) {
    console.write(help_text(arguments.program));
    console.flush();
    return kPreviewNoChange;
  }
  if (command_line.action == CommandLine::Action::kError) {
    std::cerr << error_text(arguments.program, command_line.error) << std::flush;
    return kPreviewTrouble;
  }

  // A failed run of the shared code (no service folder on Windows) is
  // trouble here; an interruption keeps its status.
  return cli::run_guarded(console, kPreviewTrouble, [&] {
    return preview(console, {command_line.config_file, command_line.output, command_line.strict});
  });
}

}  // namespace zelvo::preview
