#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelvo::host {

// One argument written so that the Windows argument parser (the C runtime's,
// and CommandLineToArgvW) gives it back unchanged: enclosed in double quotes
// when it is empty or holds a blank or a tab; a double quote escaped with a
// backslash, and the backslashes before a double quote (or before the
// closing quote) doubled. Other backslashes stay as they are.
std::string quote_windows_argument(std::string_view argument);

// One argument for a command line that the Windows command shell reads:
// quoted as above, and also enclosed in double quotes when it holds a
// character the shell would act on outside them (& | < > ^ ( )). A percent
// sign is left outside the quotes, between two quoted parts, so that no
// %NAME% in the argument is taken for a variable.
std::string quote_shell_argument(std::string_view argument);

// The Windows command line for running `argv`: each argument quoted as above,
// separated by single blanks.
std::string join_windows_command_line(const std::vector<std::string>& argv);

}  // namespace zelvo::host
