#pragma once

namespace zelvo::console {

// Readies the terminal for the program's UTF-8 dialogue before anything is
// written or read, and puts it back as it was when the process ends: the
// console outlives the program. On Windows, std::cout and std::cerr write to
// a console through the wide-character calls (UTF-8 to UTF-16), so every
// character shows whatever the console's code page; the code pages are
// switched to UTF-8 for the child programs that share the console. Output
// to pipes and files stays UTF-8 bytes. Nothing to do elsewhere.
void prepare_console();

}  // namespace zelvo::console
