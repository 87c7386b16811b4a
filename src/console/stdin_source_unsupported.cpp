/*
 * Reads standard input through getchar, with no signal handling.
 */
#include <cstdio>

#include "console/byte_source.h"

namespace zelvo::console {

void install_interrupt_handlers() {}

int pending_interrupt() { return 0; }

StdinSource::StdinSource() = default;

std::optional<char> StdinSource::next() {
  // Stays an int until EOF is ruled out, as byte 0xFF narrowed to char could equal it.
  const int byte = std::getchar();
  if (byte == EOF) return std::nullopt;
  return static_cast<char>(byte);
}

}  // namespace zelvo::console
