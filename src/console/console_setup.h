#pragma once

namespace zelvo::console {

// Readies the terminal for the program's UTF-8 dialogue before anything is
// written or read. A Windows console decodes bytes with its own code page
// (often an OEM one), so it is switched to UTF-8 for input and output, and
// switched back when the process ends: the console outlives the program.
// Nothing to do elsewhere.
void prepare_console();

}  // namespace zelvo::console
