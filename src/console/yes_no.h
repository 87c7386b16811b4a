#pragma once

#include <string_view>

#include "console/console.h"

namespace zelvo::console {

// Asks `question` with the suffix " [Y/n] " (or " [y/N] " when the default is
// no) on a line of its own and reads the answer from the next line. An empty
// answer gives the default; "yes", "y", "ye" and "no", "n" are accepted in any
// case; anything else is refused and the question is asked again.
bool query_yes_no(Console& console, std::string_view question, bool default_yes = true);

}  // namespace zelvo::console
