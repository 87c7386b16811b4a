/*
 * Copies the first argc entries of argv into owned strings.
 */
#include "host/arguments.h"

namespace zelvo::host {

std::vector<std::string> arguments_as_given(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace zelvo::host
