#include "host/arguments.h"

namespace zelvo::host {

// The arguments are already the bytes the caller gave.
std::vector<std::string> command_arguments(int argc, char** argv) { return arguments_as_given(argc, argv); }

}  // namespace zelvo::host
