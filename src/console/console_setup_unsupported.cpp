#include "console/console_setup.h"

namespace zelvo::console {

// Terminals here take the bytes as they are.
void prepare_console() {}

}  // namespace zelvo::console
