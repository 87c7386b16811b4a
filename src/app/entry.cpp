#include "app/entry.h"

#include <iostream>
#include <string>

#include "app/command_line.h"
#include "cli/program_start.h"
#include "app/runs.h"
#include "console/exit_status.h"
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
  cli::ProgramConsole start;
  console::Console& console = start.console;

  // The rights come first, so even the help needs them.
  if (!host::has_required_rights()) {
    console.line(host::missing_rights_message());
    console.flush();
    return kExitFailure;
  }

  const cli::ProgramArguments arguments = cli::program_arguments(argc, argv, "zelvo_configure");
  const std::string& program = arguments.program;
  const CommandLine command_line = parse_command_line(arguments.args);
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
  const int status = cli::run_guarded(console, kExitFailure, [&] {
    host::load_host_facts(state.console, state.processors);
    if (command_line.config_file && !command_line.config_file->empty()) {
      state.result = run_config_file(state, *command_line.config_file);
    } else {
      run_interactive(state);
    }
    return state.result ? kExitSuccess : kExitFailure;
  });
  return finished(console, program, status);
}

}  // namespace zelvo::app
