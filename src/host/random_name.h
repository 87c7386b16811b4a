#pragma once

#include <string>

namespace zelvo::host {

// Six random letters and digits, for temporary names nobody else picks.
std::string random_letters();

}  // namespace zelvo::host
