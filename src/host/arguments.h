#pragma once

#include <string>
#include <vector>

namespace zelvo::host {

// The command line as UTF-8 texts, the program's own name first. On Windows
// `argv` holds the ANSI code page's rendering, which loses every character
// outside it, so the arguments come from the UTF-16 command line instead.
std::vector<std::string> command_arguments(int argc, char** argv);

// `argv` as the caller gave it, byte for byte.
std::vector<std::string> arguments_as_given(int argc, char** argv);

}  // namespace zelvo::host
