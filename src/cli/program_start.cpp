#include "cli/program_start.h"

#include <exception>
#include <iostream>

#include "host/arguments.h"
#include "cli/option_parser.h"
#include "console/colour.h"
#include "console/console_setup.h"
#include "console/exit_status.h"
#include "host/os.h"

namespace zelvo::cli {

start_detail::PreparedTerminal::PreparedTerminal() { console::prepare_console(); }

ProgramConsole::ProgramConsole() : console{input, std::cout, console::colour_for_this_process(host::is_windows())} {
  console::install_interrupt_handlers();
}

ProgramArguments program_arguments(int argc, char** argv, std::string_view default_name) {
  std::vector<std::string> arguments = host::command_arguments(argc, argv);
  ProgramArguments result;
  result.program = program_name(arguments.empty() ? default_name : std::string_view(arguments.front()),
                                host::is_windows());
  if (!arguments.empty()) result.args.assign(arguments.begin() + 1, arguments.end());
  return result;
}

int run_guarded(console::Console& console, int failure, const std::function<int()>& work) {
  int status = failure;
  try {
    status = work();
  } catch (const FatalExit& fatal) {
    console.flush();
    return fatal.status == kExitFailure ? failure : fatal.status;
  } catch (const std::exception& error) {
    // Out of memory and the like: one line and a failed run, never an abort
    // that would skip the clean-up of temporary files and the package process.
    console::print_error(console, std::string("Unexpected failure: ") + error.what());
    console.flush();
    return failure;
  }
  console.flush();
  // A signal that came while no answer was awaited let the work finish
  // (files are replaced whole), but the run still ends as interrupted.
  if (const int signal_number = console::pending_interrupt()) return 128 + signal_number;
  return status;
}

}  // namespace zelvo::cli
