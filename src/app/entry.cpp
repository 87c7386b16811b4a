#include "app/entry.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/arguments.h"
#include "app/command_line.h"
#include "app/runs.h"
#include "console/byte_source.h"
#include "console/colour.h"
#include "console/console.h"
#include "console/console_setup.h"
#include "console/exit_status.h"
#include "host/os.h"
#include "host/privileges.h"
#include "host/startup.h"
#include "run/run_state.h"

namespace zelvo::app {
namespace {

// The status of a run whose output is complete. Messages that never reached
// the standard output (a full disk, a closed terminal) make a successful run
// a failed one: the operator did not learn what happened.
int finished(console::Console& console, std::string_view program, int status) {
  console.flush();
  if (console.out.good() || status != kExitSuccess) return status;
  std::cerr << program << ": error: cannot write to standard output\n" << std::flush;
  return kExitFailure;
}

}  // namespace

int run_main(int argc, char** argv) {
  console::prepare_console();
  console::StdinSource input;
  console::Console console{input, std::cout, console::colour_for_this_process(host::is_windows())};
  console::install_interrupt_handlers();

  // The rights come first, so even the help needs them.
  if (!host::has_required_rights()) {
    console.line(host::missing_rights_message());
    console.flush();
    return kExitFailure;
  }

  const std::vector<std::string> arguments = command_arguments(argc, argv);
  const std::string program = program_name(arguments.empty() ? "zelvo_configure" : arguments.front(), host::is_windows());
  const std::vector<std::string> args(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end());
  const CommandLine command_line = parse_command_line(args);
  if (command_line.action == CommandLine::Action::kHelp) {
    console.write(help_text(program));
    return finished(console, program, kExitSuccess);
  }
  if (command_line.action == CommandLine::Action::kError) {
    console.flush();
    std::cerr << error_text(program, command_line.error) << std::flush;
    return kExitUsage;
  }

  run::RunState state(console);
  try {
    host::load_host_facts(state.console, state.processors);
    if (command_line.config_file && !command_line.config_file->empty()) {
      state.result = run_config_file(state, *command_line.config_file);
    } else {
      run_interactive(state);
    }
  } catch (const FatalExit& fatal) {
    console.flush();
    return fatal.status;
  } catch (const std::exception& error) {
    // Out of memory and the like: one line and a failed run, never an abort
    // that would skip the clean-up of temporary files and the package process.
    console::print_error(console, std::string("Unexpected failure: ") + error.what());
    console.flush();
    return kExitFailure;
  }
  console.flush();
  // A signal that came while no answer was awaited let the work finish
  // (files are replaced whole), but the run still ends as interrupted.
  if (const int signal_number = console::pending_interrupt()) return 128 + signal_number;
  return finished(console, program, state.result ? kExitSuccess : kExitFailure);
}

}  // namespace zelvo::app
