// Developer tool: the unified diff between two files, as zelvo_preview
// prints it, for comparing with GNU diff and patch.
//
//   text_diff BEFORE AFTER [COST_LIMIT]
//
// The labels are the two paths. COST_LIMIT bounds the search for a shortest
// diff (see unified_diff.h). Exits 0 when the files are equal, 1 otherwise.

#include <iostream>
#include <string>

#include "preview/unified_diff.h"
#include "host/files.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: text_diff BEFORE AFTER [COST_LIMIT]\n";
    return 2;
  }
  const auto before = zelvo::host::read_file(argv[1]);
  const auto after = zelvo::host::read_file(argv[2]);
  if (!before || !after) {
    std::cerr << "text_diff: " << (before ? after.error().message : before.error().message) << '\n';
    return 2;
  }
  const std::size_t limit = argc == 4 ? std::stoul(argv[3]) : zelvo::preview::kDiffCostLimit;
  const std::string diff = zelvo::preview::unified_diff(before.value(), after.value(), argv[1], argv[2], limit);
  std::cout << diff;
  return diff.empty() ? 0 : 1;
}
