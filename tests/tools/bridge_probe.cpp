// Drives the package bridge the way the wizard does, for tests that need a
// process of their own (piped standard input, Ctrl-C to a process group):
// loads the package from the folder given as argument, reserves NICs through
// the package's own question, then asks a question of ours. Ends with the
// status a FatalExit carries, 3 when the package does not load, else 0.
#include <iostream>
#include <string>

#include "console/byte_source.h"
#include "console/console.h"
#include "console/exit_status.h"
#include "kernelbypass/bridge.h"

namespace {

int probe(zelvo::console::Console& console, const char* tools_dir) {
  console.line("probe: loading");
  auto package = zelvo::kernelbypass::start_package_bridge(console, tools_dir);
  if (!package) return 3;
  console.line("probe: reserving");
  const auto nics = package->reserve_nic();
  if (!nics) {
    console.line("probe: no reservation");
  } else {
    std::string slots;
    for (const auto& nic : *nics) slots += " " + nic.slot;
    console.line("probe: reserved" + slots);
  }
  const std::string answer = console.ask("Our question: ");
  console.line("probe: answer [" + answer + "]");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: bridge_probe TOOLS_DIR\n";
    return 2;
  }
  zelvo::console::StdinSource input;
  zelvo::console::Console console{input, std::cout, false};
  zelvo::console::install_interrupt_handlers();
  int status = 0;
  try {
    status = probe(console, argv[1]);
  } catch (const zelvo::FatalExit& fatal) {
    status = fatal.status;
  }
  console.flush();
  return status;
}
