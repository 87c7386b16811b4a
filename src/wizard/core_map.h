#pragma once

#include <set>

#include "console/console.h"
#include "host/cpu_topology.h"

namespace zelvo::wizard {

// Logical CPUs chosen so far in one wizard run.
using ReservedCores = std::set<int>;

// Draws one framed table per socket, two side by side, reserved CPUs written
// as *n*, then the note on the asterisks when anything is reserved. Tables of
// a pair with different heights are aligned at the top; a missing left line
// is left blank, a missing right line leaves the left line alone.
void disp_cpu_topology(console::Console& console, const host::CpuTopology& topology,
                       const ReservedCores& reserved_cores);

}  // namespace zelvo::wizard
