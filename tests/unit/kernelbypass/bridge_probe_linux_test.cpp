// The bridge inside a process of its own (tests/tools/bridge_probe.cpp), for
// what an in-process test cannot show: answers piped into standard input
// reaching the right reader, and Ctrl-C sent to the whole process group.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "kernelbypass/simulated_package.h"

extern char** environ;

namespace zelvo::kernelbypass {
namespace {

using nlohmann::json;
using testing::SimulatedPackage;

std::filesystem::path probe_path() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "bridge_probe";
}

bool process_exists(int pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno != ESRCH); }

// The probe in a process group of its own, with its standard input and
// output on pipes.
class ProbeRun {
 public:
  explicit ProbeRun(const std::filesystem::path& tools) {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    const std::string program = probe_path().string();
    const std::string folder = tools.string();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(folder.c_str()), nullptr};
    const int error = ::posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
    if (error != 0) throw std::runtime_error("cannot start " + program);
  }
  ProbeRun(const ProbeRun&) = delete;
  ProbeRun& operator=(const ProbeRun&) = delete;
  ~ProbeRun() {
    close_input();
    if (output_ >= 0) ::close(output_);
    if (pid_ > 0) {
      ::kill(-pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  void write_input(const std::string& text) const {
    ASSERT_EQ(::write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void close_input() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  // Ctrl-C at the terminal: the signal goes to the whole foreground group.
  void interrupt() const { ::kill(-pid_, SIGINT); }
  // A signal for the probe alone, as `kill` would send it.
  void signal_probe(int signal_number) const { ::kill(pid_, signal_number); }

  // All the probe's output, once it and the package have ended; `status` is
  // its exit status. The input stays open with `keep_input`: no reader then
  // sees the end of the input while the probe ends.
  std::string finish(int& status, bool keep_input = false) {
    if (!keep_input) close_input();
    std::string text;
    char buffer[4096];
    // Only a hang reaches the deadline: the probe then is killed, and the
    // test fails on that, not on how long the probe took.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd ready{output_, POLLIN, 0};
      const int polled = left.count() > 0 ? ::poll(&ready, 1, static_cast<int>(left.count())) : 0;
      if (polled < 0 && errno == EINTR) continue;
      if (polled <= 0) {
        ADD_FAILURE() << "the probe did not end within a minute";
        ::kill(-pid_, SIGKILL);
        break;
      }
      const ssize_t count = ::read(output_, buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;
      text.append(buffer, static_cast<std::size_t>(count));
    }
    int wait_status = 0;
    ::waitpid(pid_, &wait_status, 0);
    pid_ = -1;
    status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    return text;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
};

const json kNics = json::parse(R"([
  {"Slot": "0000:3b:00.0", "Vendor_str": "Intel Corporation", "Device": "X710"},
  {"Slot": "0000:5e:00.0", "Vendor_str": "Mellanox Technologies", "Device": "ConnectX-5"},
  {"Slot": "0000:af:00.0", "Vendor_str": "Mellanox Technologies", "Device": "ConnectX-6"}
])");

const char* const kTable =
    "Index  Slot           Vendor_str             Device\n"
    "0      0000:3b:00.0   Intel Corporation      X710\n"
    "1      0000:5e:00.0   Mellanox Technologies  ConnectX-5\n"
    "2      0000:af:00.0   Mellanox Technologies  ConnectX-6\n";

// One piped input holds the package's answer and then ours: each reader
// takes its own line and nothing more, and the output keeps its order.
TEST(BridgeProbeTest, PipedAnswersReachThePackageAndThenUs) {
  SimulatedPackage sim;
  sim.write_scenario({{"nics", kNics}});
  ProbeRun probe(sim.tools());
  probe.write_input("0,2\nmine\n");
  int status = -1;
  const std::string output = probe.finish(status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(output, std::string("probe: loading\nprobe: reserving\n") + kTable +
                        "Select NICs to reserve for DPDK (comma-separated indices, empty for none): "
                        "probe: reserved 0000:3b:00.0 0000:af:00.0\n"
                        "Our question: probe: answer [mine]\n");
  std::string answer;
  for (const auto& entry : sim.log()) {
    if (entry.value("event", "") == "answer") answer = entry["answer"];
  }
  EXPECT_EQ(answer, "0,2");
  EXPECT_FALSE(process_exists(sim.package_pid()));
}

// The package's question may also get an empty line; ours still follows.
TEST(BridgeProbeTest, EmptyPackageAnswerReservesNothing) {
  SimulatedPackage sim;
  sim.write_scenario({{"nics", kNics}});
  ProbeRun probe(sim.tools());
  probe.write_input("\r\nmine");
  int status = -1;
  const std::string output = probe.finish(status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(output.find("probe: reserved\nOur question: probe: answer [mine]\n"), std::string::npos) << output;
}

// True while process `pid` waits in a read of its standard input.
bool reading_stdin(int pid) {
  std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
  std::string number;
  std::string fd;
  return static_cast<bool>(syscall >> number >> fd) && number == std::to_string(SYS_read) && fd == "0x0";
}

// Waits until the package has asked its question and waits in the read of
// the answer; the deadline only catches a package that never gets there.
void wait_for_question(const SimulatedPackage& sim) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!(!sim.calls("reserve_nic").empty() && reading_stdin(sim.package_pid())) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(sim.calls("reserve_nic").empty());
  ASSERT_TRUE(reading_stdin(sim.package_pid())) << "the package never read its answer";
}

const json kWatchedSignals = {"SIGINT", "SIGTERM"};

TEST(BridgeProbeTest, CtrlCWhileThePackageWaitsForAnAnswerEndsTheRun) {
  SimulatedPackage sim;
  sim.write_scenario({{"nics", kNics}, {"record_signals", kWatchedSignals}});
  ProbeRun probe(sim.tools());
  wait_for_question(sim);
  probe.interrupt();
  int status = -1;
  const std::string output = probe.finish(status);
  EXPECT_EQ(status, 130);
  EXPECT_EQ(output, std::string("probe: loading\nprobe: reserving\n") + kTable +
                        "Select NICs to reserve for DPDK (comma-separated indices, empty for none): ");
  EXPECT_FALSE(process_exists(sim.package_pid()));
  // The package ended on the Ctrl-C it got itself, not on a kill after the grace time.
  EXPECT_EQ(sim.signals(), std::vector<std::string>{"SIGINT"});
}

// A signal sent to our process alone: SIGTERM is passed on to the package;
// SIGINT is not (a terminal sends it to both), so the package gets a short
// grace time and is then killed. Neither waits for the answer that never
// comes: the input stays open, so a run that waited would never end.
TEST(BridgeProbeTest, SignalToTheProgramAloneEndsTheRunWithoutWaitingForThePackage) {
  struct Case {
    int signal_number;
    int status;
    std::vector<std::string> package_got;
  };
  const Case cases[] = {{SIGTERM, 143, {"SIGTERM"}}, {SIGINT, 130, {}}};
  for (const auto& c : cases) {
    SimulatedPackage sim;
    sim.write_scenario({{"nics", kNics}, {"record_signals", kWatchedSignals}});
    ProbeRun probe(sim.tools());
    wait_for_question(sim);
    probe.signal_probe(c.signal_number);
    int status = -1;
    probe.finish(status, true);
    EXPECT_EQ(status, c.status);
    EXPECT_FALSE(process_exists(sim.package_pid()));
    EXPECT_EQ(sim.signals(), c.package_got) << c.signal_number;
  }
}

TEST(BridgeProbeTest, CtrlCInsideAPackageCallEndsTheRun) {
  SimulatedPackage sim;
  sim.write_scenario({{"nics", kNics}, {"interrupt", {"reserve_nic"}}});
  ProbeRun probe(sim.tools());
  probe.write_input("0\nmine\n");
  int status = -1;
  const std::string output = probe.finish(status);
  EXPECT_EQ(status, 130);
  EXPECT_EQ(output, "probe: loading\nprobe: reserving\n");
  EXPECT_FALSE(process_exists(sim.package_pid()));
}

}  // namespace
}  // namespace zelvo::kernelbypass
