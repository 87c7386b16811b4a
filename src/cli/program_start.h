#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/byte_source.h"
#include "console/console.h"

namespace zelvo::cli {

namespace start_detail {
// Prepares the terminal before anything reads from it or writes to it.
struct PreparedTerminal {
  PreparedTerminal();
};
}  // namespace start_detail

// What both programs set up first: the terminal prepared, the console over
// the standard streams (coloured except on Windows) and the handlers that
// turn Ctrl-C and SIGTERM into an interrupted run.
class ProgramConsole : private start_detail::PreparedTerminal {
 public:
  ProgramConsole();
  ProgramConsole(const ProgramConsole&) = delete;
  ProgramConsole& operator=(const ProgramConsole&) = delete;

  console::StdinSource input;
  console::Console console;
};

// The command line split into the program's name, as its usage line names
// it, and the arguments after it.
struct ProgramArguments {
  std::string program;
  std::vector<std::string> args;
};

ProgramArguments program_arguments(int argc, char** argv, std::string_view default_name);

// Runs the work of a program and gives its exit status: a fatal end gives
// its own status (`failure` for a failed run), any other exception an error
// line and `failure`, and a signal that came while the work went on the
// interrupted status. The console is flushed on every path.
int run_guarded(console::Console& console, int failure, const std::function<int()>& work);

}  // namespace zelvo::cli
