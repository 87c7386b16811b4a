/*
 * Draws the host's cores as framed text tables, one for each socket. Column widths are worked out
 * once over the whole topology, so the tables share them and the right one of a pair starts in a
 * steady column. Each table is first built as a list of lines that carry their visible width,
 * because colour escapes make a string longer than it looks; print_pair then joins two tables line
 * by line.
 */
#include "wizard/core_map.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "console/colour.h"

namespace zelvo::wizard {
namespace {

// One printed line and how many characters it shows (colour escapes aside).
struct Line {
  std::string text;
  std::size_t width;
};
using Table = std::vector<Line>;

struct Widths {
  std::size_t cores;    // w1
  std::size_t logical;  // w2
  // The 7 are the frame characters of a row: "| " before, " | " between and " |" after the cells.
  // The dashes are 5 wider than the cells, and the two corners make up the rest.
  std::size_t table() const { return cores + logical + 7; }
};

// The odd blank of an uneven split goes to the right.
std::string centred(std::string_view text, std::size_t width) {
  const std::size_t length = console::display_length(text);
  // Text that is too wide comes back whole, which also keeps the unsigned subtraction below from
  // wrapping.
  if (length >= width) return std::string(text);
  const std::size_t left = (width - length) / 2;
  return std::string(left, ' ') + std::string(text) + std::string(width - length - left, ' ');
}

std::string cell_text(const std::vector<int>& cpus, const ReservedCores& reserved) {
  std::string text = "[";
  for (std::size_t i = 0; i < cpus.size(); ++i) {
    if (i > 0) text += ", ";
    const std::string number = std::to_string(cpus[i]);
    text += reserved.count(cpus[i]) != 0 ? "*" + number + "*" : number;
  }
  return text + "]";
}

Widths widths_of(const host::CpuTopology& topology) {
  // The smallest widths are those of the headings "Cores" and "Logical cores".
  Widths widths{5, 13};
  if (!topology.cores.empty()) {
    const int largest = *std::max_element(topology.cores.begin(), topology.cores.end());
    widths.cores = std::max(widths.cores, std::to_string(largest).size());
  }
  // Cells are measured as if nothing were reserved, so the widths depend on the topology alone and
  // not on earlier answers.
  const ReservedCores none;
  for (const auto& [key, cpus] : topology.core_map) {
    widths.logical = std::max(widths.logical, cell_text(cpus, none).size());
  }
  return widths;
}

Line ascii_line(std::string text) {
  // The size has to be read before the text is moved away. Bytes count as characters here, which
  // holds for the digits and frame signs passed in.
  const std::size_t width = text.size();
  return Line{std::move(text), width};
}

Table socket_table(const std::string& socket, const host::CpuTopology& topology, const Widths& widths,
                   const ReservedCores& reserved, bool colour) {
  const std::string title = centred("Socket " + socket, widths.table());
  const std::string dashes(widths.cores + widths.logical + 5, '-');
  Table table;
  table.push_back(Line{console::yellow_str(title, colour), console::display_length(title)});
  table.push_back(ascii_line("+" + dashes + "+"));
  table.push_back(ascii_line("| " + centred("Cores", widths.cores) + " | " + centred("Logical cores", widths.logical) +
                             " |"));
  table.push_back(ascii_line("|" + dashes + "|"));
  for (const int core : topology.cores) {
    const std::vector<int>* cpus = topology.core_map.find({socket, core});
    // topology.cores is shared by the sockets, so a core number may have no entry under this one;
    // tables can therefore differ in height.
    if (cpus == nullptr) continue;
    table.push_back(ascii_line("| " + centred(std::to_string(core), widths.cores) + " | " +
                               centred(cell_text(*cpus, reserved), widths.logical) + " |"));
  }
  table.push_back(ascii_line("+" + dashes + "+"));
  return table;
}

void print_pair(console::Console& console, const Table& left, const Table& right, std::size_t width) {
  for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
    const Line blank{"", 0};
    const Line& left_line = i < left.size() ? left[i] : blank;
    if (i >= right.size()) {
      console.line(left_line.text);
      continue;
    }
    // A left line wider than the table gets no padding; without the test the unsigned difference
    // would wrap to a huge count.
    const std::size_t padding = width > left_line.width ? width - left_line.width : 0;
    console.line(left_line.text + std::string(padding, ' ') + "    " + right[i].text);
  }
}

}  // namespace

void disp_cpu_topology(console::Console& console, const host::CpuTopology& topology,
                       const ReservedCores& reserved_cores) {
  const Widths widths = widths_of(topology);
  std::vector<Table> tables;
  for (const std::string& socket : topology.sockets) {
    tables.push_back(socket_table(socket, topology, widths, reserved_cores, console.colour));
  }
  for (std::size_t k = 0; k < tables.size(); k += 2) {
    // With an odd number of sockets the last table is paired with an empty one, and print_pair
    // then prints its lines alone.
    print_pair(console, tables[k], k + 1 < tables.size() ? tables[k + 1] : Table{}, widths.table());
  }
  if (!reserved_cores.empty()) {
    console.line("Logical cores currently reserved are shown between asterix : *core*.");
  }
}

}  // namespace zelvo::wizard
