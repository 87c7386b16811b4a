/*
 * Builds a topology from processor records as WMI reports them and compares it as one line of
 * text. Records are numbered one after another: a record's logical processors follow those of the
 * records before it, and threads of one core get neighbouring numbers. Tables cover uneven and
 * shared layouts and the records that are refused, and one test follows a refusal to the printed
 * error line. The last test checks the ordered map that holds the result.
 */
#include "host/cpu_topology.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "console/exit_status.h"
#include "host/cpu_topology_text.h"

namespace zelvo::host {
namespace {

// The arguments are optional because a WMI property can be missing, which the tests tell apart
// from a property that is 0.
ProcessorRecord record(std::optional<std::string> designation, std::optional<long long> cores,
                       std::optional<long long> logical) {
  return ProcessorRecord{std::move(designation), cores, logical};
}

std::string laid_out(const std::vector<ProcessorRecord>& processors) {
  const Result<CpuTopology> topology = topology_from_processors(processors);
  if (!topology) return "error: " + topology.error().message;
  return topology_text(topology.value());
}

TEST(WindowsTopology, ThreadsOfOneCoreAreNumberedTogetherAcrossRecords) {
  EXPECT_EQ(laid_out({record("CPU0", 8, 16), record("CPU1", 8, 16)}),
            "sockets CPU0,CPU1 cores 0,1,2,3,4,5,6,7 map "
            "CPU0/0:0,1 CPU0/1:2,3 CPU0/2:4,5 CPU0/3:6,7 CPU0/4:8,9 CPU0/5:10,11 CPU0/6:12,13 CPU0/7:14,15 "
            "CPU1/0:16,17 CPU1/1:18,19 CPU1/2:20,21 CPU1/3:22,23 CPU1/4:24,25 CPU1/5:26,27 CPU1/6:28,29 "
            "CPU1/7:30,31");
}

TEST(WindowsTopology, LayoutCases) {
  struct Case {
    const char* what;
    std::vector<ProcessorRecord> processors;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"no multithreading", {record("CPU0", 4, 4)}, "sockets CPU0 cores 0,1,2,3 map CPU0/0:0 CPU0/1:1 CPU0/2:2 CPU0/3:3"},
      {"12 cores, 20 threads: one thread per core shown",
       {record("CPU0", 12, 20)},
       "sockets CPU0 cores 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19 map CPU0/0:0 CPU0/1:1 CPU0/2:2 "
       "CPU0/3:3 CPU0/4:4 CPU0/5:5 CPU0/6:6 CPU0/7:7 CPU0/8:8 CPU0/9:9 CPU0/10:10 CPU0/11:11 CPU0/12:12 "
       "CPU0/13:13 CPU0/14:14 CPU0/15:15 CPU0/16:16 CPU0/17:17 CPU0/18:18 CPU0/19:19"},
      {"shared designation: listed twice, cores merged",
       {record("CPU0", 2, 4), record("CPU0", 2, 4)},
       "sockets CPU0,CPU0 cores 0,1 map CPU0/0:0,1,4,5 CPU0/1:2,3,6,7"},
      {"missing designation named after its position",
       {record("SOCKET 0", 1, 2), record(std::nullopt, 1, 2), record(std::nullopt, 2, 2)},
       "sockets SOCKET 0,CPU1,CPU2 cores 0,1 map SOCKET 0/0:0,1 CPU1/0:2,3 CPU2/0:4 CPU2/1:5"},
      {"more cores on a later record lists the new indices last",
       {record("CPU0", 1, 2), record("CPU1", 2, 4)},
       "sockets CPU0,CPU1 cores 0,1 map CPU0/0:0,1 CPU1/0:2,3 CPU1/1:4,5"},
  };
  for (const Case& c : cases) EXPECT_EQ(laid_out(c.processors), c.expected) << c.what;
}

TEST(WindowsTopology, BrokenRecordsAreRefusedByPosition) {
  struct Case {
    std::vector<ProcessorRecord> processors;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{}, "error: WMI reported no processor"},
      {{record("CPU0", 2, 4), record("CPU1", std::nullopt, 4)},
       "error: Processor record 1 from WMI has no NumberOfCores"},
      {{record("CPU0", 2, std::nullopt)}, "error: Processor record 0 from WMI has no NumberOfLogicalProcessors"},
      {{record("CPU0", 0, 4)}, "error: Processor record 0 from WMI has 0 cores for 4 logical processors"},
      {{record("CPU0", 0, 0)}, "error: Processor record 0 from WMI has 0 cores for 0 logical processors"},
      {{record("CPU0", 8, 4)}, "error: Processor record 0 from WMI has 8 cores for 4 logical processors"},
      {{record("CPU0", -2, 4)}, "error: Processor record 0 from WMI has -2 cores for 4 logical processors"},
      {{record("CPU0", 1, 4294967295LL)},
       "error: Processor record 0 from WMI brings the logical processor count above 65536"},
      {{record("CPU0", 1, 65536), record("CPU1", 1, 1)},
       "error: Processor record 1 from WMI brings the logical processor count above 65536"},
  };
  for (const Case& c : cases) EXPECT_EQ(laid_out(c.processors), c.expected);
}

TEST(WindowsTopology, BrokenRecordEndsTheRunWithOneErrorLine) {
  console::StringSource input("");
  std::ostringstream out;
  console::Console console{input, out, true};
  try {
    topology_or_exit(console, topology_from_processors({record("CPU0", 0, 4)}));
    FAIL() << "expected the run to end";
  } catch (const FatalExit& exit) {
    EXPECT_EQ(exit.status, kExitFailure);
  }
  // The console was made with true as its last argument, so the line is wrapped in the escape
  // codes for red and reset; the reset comes before the line break.
  EXPECT_EQ(out.str(), "\x1b[31mERROR : Processor record 0 from WMI has 0 cores for 4 logical processors\x1b[0m\n");
}

TEST(CoreMap, KeepsFirstAppearanceOrderAndFindsByKey) {
  CoreMap map;
  map[{"1", 0}].push_back(2);
  // The key "0" comes second and has to stay second; a sorted map would put it in front. The next
  // line adds to the existing entry of "1" and must not make a third one.
  map[{"0", 0}].push_back(0);
  map[{"1", 0}].push_back(3);
  ASSERT_EQ(map.size(), 2U);
  EXPECT_EQ(map.front().first, (CoreKey{"1", 0}));
  EXPECT_EQ(*map.find({"1", 0}), (std::vector<int>{2, 3}));
  // A lookup of an absent key gives a null pointer and, unlike operator[], adds nothing, so
  // callers have to check the result before using it.
  EXPECT_EQ(map.find({"0", 1}), nullptr);
}

}  // namespace
}  // namespace zelvo::host
