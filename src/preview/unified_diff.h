#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelvo::preview {

// Unchanged lines shown around each change, as `diff -u` shows them.
inline constexpr std::size_t kDiffContextLines = 3;

// How many rounds the search for a shortest diff may spend on one stretch
// of the texts before it settles for a near split (see line_changes.h); the
// bound GNU diff uses for texts of up to some millions of lines.
inline constexpr std::size_t kDiffCostLimit = 4096;

// The unified diff that turns `before` into `after`, in the format of
// `diff -u --label before_label --label after_label`: the "---" and "+++"
// lines, then hunks headed "@@ -l,n +l,n @@" with three lines of context,
// removals before additions within a change. Lines end at "\n" and are
// compared whole, a carriage return included; a last line without "\n" is
// followed by "\ No newline at end of file". Empty when the texts are equal.
std::string unified_diff(std::string_view before, std::string_view after, std::string_view before_label,
                         std::string_view after_label, std::size_t cost_limit = kDiffCostLimit);

}  // namespace zelvo::preview
