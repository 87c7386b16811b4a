#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelvo::app {

// Unchanged lines shown around each change, as `diff -u` shows them.
inline constexpr std::size_t kDiffContextLines = 3;

// How much searching for a shortest diff may cost, in steps (one step is one
// line comparison or one diagonal tried). Past it the differing middle of the
// texts is shown as removed whole and added whole: still a correct diff, only
// not the shortest.
inline constexpr std::size_t kDiffWorkLimit = std::size_t{1} << 22;

// The unified diff that turns `before` into `after`, in the format of
// `diff -u --label before_label --label after_label`: the "---" and "+++"
// lines, then hunks headed "@@ -l,n +l,n @@" with three lines of context,
// removals before additions within a change. Lines end at "\n" and are
// compared whole, a carriage return included; a last line without "\n" is
// followed by "\ No newline at end of file". Empty when the texts are equal.
std::string unified_diff(std::string_view before, std::string_view after, std::string_view before_label,
                         std::string_view after_label, std::size_t work_limit = kDiffWorkLimit);

}  // namespace zelvo::app
