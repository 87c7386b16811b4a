// The smallest C++ program linked the way zelvo_configure is: it writes one
// line and ends. The start-up figures time it next to the file run to show
// how much of a run is the cost of being a C++ process at all.
#include <iostream>

int main() {
  std::cout << "done\n";
  return 0;
}
