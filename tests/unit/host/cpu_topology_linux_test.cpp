/*
 * Reads CPU topology from sysfs-like folder trees and compares the result as one line of text.
 * Recorded trees come from the fixtures folder, while SysfsTree writes small ones for odd or
 * broken contents. An error is turned into text as well, so that one string comparison covers
 * success and failure. Two tests also count the system calls of a scan, to keep its cost tied to
 * the CPUs present and not to kernel_max. The last test passes a failed read on to
 * topology_or_exit and checks the line it prints.
 */
#include "host/linux/cpu_topology.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "console/exit_status.h"
#include "host/cpu_topology_text.h"
#include "host/files.h"
#include "host/syscall_count_linux.h"

namespace zelvo::host {
namespace {

const std::filesystem::path kFixtures = std::filesystem::path(ZELVO_FIXTURES_DIR) / "sysfs" / "cpu";

std::string read_fixture(const char* name) {
  const Result<CpuTopology> topology = read_cpu_topology_linux(kFixtures / name);
  if (!topology) return "error: " + topology.error().message;
  return topology_text(topology.value());
}

TEST(LinuxTopology, OneSocketWithSiblingsFourApart) {
  EXPECT_EQ(read_fixture("one_socket_4x2"), "sockets 0 cores 0,1,2,3 map 0/0:0,4 0/1:1,5 0/2:2,6 0/3:3,7");
}

TEST(LinuxTopology, TwoSocketsInFirstAppearanceOrder) {
  EXPECT_EQ(read_fixture("two_sockets_4x2"),
            "sockets 0,1 cores 0,1,2,3 map 0/0:0,8 0/1:1,9 0/2:2,10 0/3:3,11 1/0:4,12 1/1:5,13 1/2:6,14 1/3:7,15");
}

TEST(LinuxTopology, CpuWithoutCoreIdInTheMiddleIsSkipped) {
  // CPU 3 is the one left out: it would share core 3 with CPU 7, which now stands there alone. The
  // CPUs after the gap keep their own numbers.
  EXPECT_EQ(read_fixture("missing_middle"), "sockets 0 cores 0,1,2,3 map 0/0:0,4 0/1:1,5 0/2:2,6 0/3:7");
}

// What reading a tree costs, in system calls: one open of kernel_max, one of
// the folder, and one open and one read of each of the two files of each
// present CPU, whatever kernel_max says. The one stat is the C library's
// opendir sizing its buffer; no file is stat'ed.
struct ScanCalls {
  long opens = 0;
  long reads = 0;
  long stats = 0;
  long listings = 0;
};

ScanCalls scan_calls(const std::filesystem::path& root, std::string& text) {
  // The topology is turned into text inside the counted run, since a string is what the run hands
  // back. The caller compares that text too, so a scan that is cheap because it failed does not
  // pass.
  const syscall_count::CountedRun run = syscall_count::count_syscalls([&root] {
    const Result<CpuTopology> topology = read_cpu_topology_linux(root);
    return topology ? topology_text(topology.value()) : "error: " + topology.error().message;
  });
  // A run that could not be counted would leave counts that mean nothing, so its failure is
  // reported on its own.
  EXPECT_EQ(run.failure, "");
  text = run.answer;
  ScanCalls calls;
  calls.opens = run.count(SYS_openat);
  calls.reads = run.count(SYS_read);
  calls.listings = run.count(SYS_getdents64);
  // The C library may reach the same kernel service through different calls, so the variants are
  // added together.
  calls.stats = run.count(SYS_newfstatat) + run.count(SYS_statx);
#ifdef SYS_open
  // Some architectures have no separate open, fstat or stat call and do not define these numbers;
  // the guards keep the test compiling there.
  calls.opens += run.count(SYS_open);
#endif
#ifdef SYS_fstat
  calls.stats += run.count(SYS_fstat);
#endif
#ifdef SYS_stat
  calls.stats += run.count(SYS_stat);
#endif
  return calls;
}

void expect_scan_cost(const std::filesystem::path& root, long cpus, const std::string& expected) {
  std::string text;
  const ScanCalls calls = scan_calls(root, text);
  EXPECT_EQ(text, expected);
  // For 8 CPUs this is 2 + 16 = 18 opens and 1 + 16 = 17 reads. The counts are exact, so a second
  // read to find the end of a file, or a failed open for a CPU that is absent, breaks the test.
  EXPECT_EQ(calls.opens, 2 + 2 * cpus) << root;
  EXPECT_EQ(calls.reads, 1 + 2 * cpus) << root;
  // This is an upper limit and not an exact count, because the one stat comes from the C library
  // and not from the scan itself.
  EXPECT_LE(calls.stats, 1) << root;
  EXPECT_GE(calls.listings, 1) << root;
  EXPECT_LE(calls.listings, 3) << root;  // the entries, then the end of the folder
}

TEST(LinuxTopology, LargeKernelMaxWithFewCpusCostsOnlyThePresentCpus) {
  // Trying each number up to 8191 would cost thousands of opens; the eight CPUs found in the
  // folder are allowed 18.
  expect_scan_cost(kFixtures / "kernel_max_8191", 8, "sockets 0 cores 0,1,2,3 map 0/0:0,1 0/1:2,3 0/2:4,5 0/3:6,7");
}

TEST(LinuxTopology, ThisHostsTreeReads) {
  // Containers and other systems may lack this tree, which says nothing about the reader, so the
  // test is skipped there.
  if (!std::filesystem::exists(std::filesystem::path(kLinuxCpuRoot) / "kernel_max")) {
    GTEST_SKIP() << "no " << kLinuxCpuRoot << " here";
  }
  const Result<CpuTopology> topology = read_cpu_topology_linux(kLinuxCpuRoot);
  ASSERT_TRUE(topology.ok()) << topology.error().message;
  // The layout of the machine that runs the tests is unknown, so the test asks for no more than
  // one mapped core.
  EXPECT_FALSE(topology.value().core_map.empty());
}

// A CPU tree written into a private temporary folder.
class SysfsTree {
 public:
  // Takes pairs of relative path and contents. The folder is made in the initializer list, so it
  // exists before the body writes into it.
  explicit SysfsTree(std::vector<std::pair<std::string, std::string>> files)
      : dir_(std::move(TempDir::create("zelvo-cpu-").value())) {
    for (const auto& [path, contents] : files) {
      const std::filesystem::path file = dir_.path() / path;
      // Parent folders are made on demand, so a path such as cpu0/topology/core_id needs no entry
      // for its folders. Folders that are there already are left as they are.
      std::filesystem::create_directories(file.parent_path());
      // The stream is a temporary that closes at the end of the statement, so the contents are on
      // the file before anything reads it.
      std::ofstream(file) << contents;
    }
  }
  const std::filesystem::path& root() const { return dir_.path(); }
  // Gives the topology or the error as text, in the same form as read_fixture().
  std::string read() const {
    const Result<CpuTopology> topology = read_cpu_topology_linux(root());
    if (!topology) return "error: " + topology.error().message;
    return topology_text(topology.value());
  }

 private:
  TempDir dir_;
};

TEST(LinuxTopology, PackageIdsAreToldApartByValue) {
  const SysfsTree tree({{"kernel_max", "3\n"},
                        {"cpu0/topology/core_id", "0\n"},
                        {"cpu0/topology/physical_package_id", "1\n"},
                        {"cpu1/topology/core_id", "0\n"},
                        {"cpu1/topology/physical_package_id", "01\n"},
                        {"cpu2/topology/core_id", "5"},
                        {"cpu2/topology/physical_package_id", "-1\n"},
                        {"cpu3/topology/core_id", " +1 \n"},
                        {"cpu3/topology/physical_package_id", "1"}});
  // "1" and "01" are the same package, so CPUs 0 and 1 share core 0 of socket 1. Package -1 is
  // kept as a socket of its own, and the core id " +1 " is read as 1. Cores stand in the order of
  // their first appearance, 0,5,1, not sorted.
  EXPECT_EQ(tree.read(), "sockets 1,-1 cores 0,5,1 map 1/0:0,1 -1/5:2 1/1:3");
}

TEST(LinuxTopology, UnreadableOrNonNumericFilesAreNamed) {
  const std::vector<std::pair<std::string, std::string>> cpu0 = {{"cpu0/topology/core_id", "0\n"},
                                                                 {"cpu0/topology/physical_package_id", "0\n"}};
  struct Case {
    // Each case gives a whole tree; a file that is not listed is absent, which is how the "No such
    // file" cases are made.
    std::vector<std::pair<std::string, std::string>> files;
    std::string expected;  // "{root}" stands for the tree's root
  };
  const std::vector<Case> cases = {
      {cpu0, "error: Could not read {root}/kernel_max: No such file or directory"},
      {{{"kernel_max", "many\n"}}, "error: {root}/kernel_max does not hold an integer"},
      {{{"kernel_max", ""}}, "error: {root}/kernel_max does not hold an integer"},
      {{{"kernel_max", "7 8\n"}}, "error: {root}/kernel_max does not hold an integer"},
      {{{"kernel_max", "1\n"}, {"cpu0/topology/core_id", "0x1\n"}},
       "error: {root}/cpu0/topology/core_id does not hold an integer"},
      {{{"kernel_max", "1\n"}, {"cpu1/topology/core_id", "99999999999\n"}},
       "error: {root}/cpu1/topology/core_id does not hold an integer"},
      {{{"kernel_max", "1\n"}, {"cpu0/topology/core_id", "0\n"}},
       "error: Could not read {root}/cpu0/topology/physical_package_id: No such file or directory"},
      {{{"kernel_max", "1\n"}, {"cpu0/topology/core_id", "0\n"}, {"cpu0/topology/physical_package_id", "1.5\n"}},
       "error: {root}/cpu0/topology/physical_package_id does not hold an integer"},
      {{{"kernel_max", "3\n"}, {"cpu0/online", "1\n"}}, "error: No logical CPU found in {root}"},
      {{{"kernel_max", "-1\n"}}, "error: No logical CPU found in {root}"},
  };
  for (const Case& c : cases) {
    const SysfsTree tree(c.files);
    std::string expected = c.expected;
    // The temporary folder's name differs from run to run, so it is filled in here. 6 is the
    // length of "{root}", and each expected text has to hold that mark: replace throws when find
    // gives no position.
    expected.replace(expected.find("{root}"), 6, tree.root().string());
    EXPECT_EQ(tree.read(), expected);
  }
}

TEST(LinuxTopology, CoreIdThatCannotBeReadCountsAsAbsent) {
  // A directory in place of the file opens but cannot be read.
  const SysfsTree tree({{"kernel_max", "1\n"},
                        {"cpu0/topology/core_id/x", ""},
                        {"cpu0/topology/physical_package_id", "0\n"},
                        {"cpu1/topology/core_id", "0\n"},
                        {"cpu1/topology/physical_package_id", "0\n"}});
  // CPU 0 is skipped without an error, although its package id is readable. This differs from a
  // core id that can be read but holds no integer, which the test above expects to fail the whole
  // read.
  EXPECT_EQ(tree.read(), "sockets 0 cores 0 map 0/0:1");
}

TEST(LinuxTopology, OnlyCpuFoldersUpToKernelMaxAreRead) {
  // Real trees hold cpufreq and cpuidle beside the CPUs; "cpu01" is not the
  // folder of CPU 1, and CPU 3 lies past kernel_max.
  const SysfsTree tree({{"kernel_max", "2\n"},
                        {"cpu0/topology/core_id", "0\n"},
                        {"cpu0/topology/physical_package_id", "0\n"},
                        {"cpu01/topology/core_id", "1\n"},
                        {"cpu01/topology/physical_package_id", "0\n"},
                        {"cpufreq/topology/core_id", "4\n"},
                        {"cpu-1/topology/core_id", "5\n"},
                        {"cpu2/topology/core_id", "2\n"},
                        {"cpu2/topology/physical_package_id", "0\n"},
                        {"cpu3/topology/core_id", "3\n"},
                        {"cpu3/topology/physical_package_id", "0\n"}});
  // The decoys would show: "cpu01" would add core 1 and "cpu3" core 3, while "cpufreq" and "cpu-1"
  // have no package id and would turn the result into an error.
  EXPECT_EQ(tree.read(), "sockets 0 cores 0,2 map 0/0:0 0/2:2");
}

TEST(LinuxTopology, CostDoesNotGrowWithKernelMax) {
  // Trying each of a million numbers would be a million failed opens.
  const SysfsTree tree({{"kernel_max", "999999\n"},
                        {"cpu0/topology/core_id", "0\n"},
                        {"cpu0/topology/physical_package_id", "0\n"},
                        {"cpu999999/topology/core_id", "1\n"},
                        {"cpu999999/topology/physical_package_id", "0\n"}});
  // Two CPUs allow 2 + 4 = 6 opens, even with the second one at the very end of the range, where a
  // scan that stops early would miss it.
  expect_scan_cost(tree.root(), 2, "sockets 0 cores 0,1 map 0/0:0 0/1:999999");
}

TEST(LinuxTopology, UnreadableTopologyEndsTheRunWithItsErrorLine) {
  console::StringSource input("");
  std::ostringstream out;
  console::Console console{input, out, false};
  // Reading gives back an error value and does not end the run; topology_or_exit is what prints
  // the line and throws.
  const Result<CpuTopology> topology = read_cpu_topology_linux(kFixtures / "absent");
  try {
    topology_or_exit(console, topology);
    FAIL() << "expected the run to end";
  } catch (const FatalExit& exit) {
    EXPECT_EQ(exit.status, kExitFailure);
  }
  EXPECT_EQ(out.str(), "ERROR : Could not read " + (kFixtures / "absent" / "kernel_max").string() +
                           ": No such file or directory\n");
}

}  // namespace
}  // namespace zelvo::host
