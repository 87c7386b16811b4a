/*
 * Runs the preview program from console set-up to exit status. The arguments are parsed once the
 * console is ready; help goes to standard output and a usage error to standard error, and neither
 * reaches the preview itself. Otherwise preview does the work, and its status is returned unless
 * an exception or a pending interrupt replaces it.
 */
#include "app/preview_entry.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/arguments.h"
#include "app/command_line.h"
#include "app/preview_command_line.h"
#include "app/preview_run.h"
#include "console/byte_source.h"
#include "console/colour.h"
#include "console/console.h"
#include "console/console_setup.h"
#include "console/exit_status.h"
#include "host/os.h"

namespace zelvo::app {

int run_preview_main(int argc, char** argv) {
  console::prepare_console();
  console::StdinSource input;
  console::Console console{input, std::cout, console::colour_for_this_process(host::is_windows())};
  console::install_interrupt_handlers();

  const std::vector<std::string> arguments = command_arguments(argc, argv);
  const std::string program = program_name(arguments.empty() ? "zelvo_preview" : arguments.front(), host::is_windows());
  // The program name is dropped; with an empty list the offset is 0, so the range stays valid and
  // args is empty.
  const std::vector<std::string> args(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end());
  const PreviewCommandLine command_line = parse_preview_command_line(args);
  if (command_line.action == PreviewCommandLine::Action::kHelp) {
    console.write(preview_help_text(program));
    console.flush();
    return kPreviewNoChange;
  }
  if (command_line.action == PreviewCommandLine::Action::kError) {
    std::cerr << preview_error_text(program, command_line.error) << std::flush;
    return kPreviewTrouble;
  }

  int status = kPreviewTrouble;
  try {
    status = preview(console, {command_line.config_file, command_line.output, command_line.strict});
  } catch (const FatalExit& fatal) {
    // A failed run of the shared code (no service folder on Windows) is
    // trouble here; an interruption keeps its status.
    console.flush();
    return fatal.status == kExitFailure ? kPreviewTrouble : fatal.status;
  } catch (const std::exception& error) {
    console::print_error(console, std::string("Unexpected failure: ") + error.what());
    console.flush();
    return kPreviewTrouble;
  }
  console.flush();
  // A signal noted during the run takes precedence over the preview's status, by the shell's
  // convention: SIGINT, number 2, gives 130.
  if (const int signal_number = console::pending_interrupt()) return 128 + signal_number;
  return status;
}

}  // namespace zelvo::app
