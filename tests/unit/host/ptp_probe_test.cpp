#include "host/ptp_probe.h"

#include <gtest/gtest.h>

#include <sstream>

#include "host/files.h"

namespace zelvo::host {
namespace {

std::string sample(const std::string& name) {
  const auto text = read_file(std::string(ZELVO_FIXTURES_DIR) + "/ethtool/" + name);
  EXPECT_TRUE(text.ok()) << name;
  return text.ok() ? text.value() : std::string();
}

TEST(ReportsHardwarePtp, NeedsTheClockAndBothHardwareDirections) {
  const struct {
    const char* file;
    bool expected;
  } cases[] = {
      {"old_hardware.txt", true},          // ethtool before netlink: names with (SOF_...) suffixes
      {"new_hardware.txt", true},          // netlink ethtool: bare names
      {"old_software_only.txt", false},    // "PTP Hardware Clock: none"
      {"new_software_only.txt", false},
      {"old_no_raw_clock.txt", false},     // transmit and receive, but no hardware-raw-clock
      {"new_no_raw_clock.txt", false},
      {"new_transmit_only.txt", false},    // clock and transmit, no hardware-receive
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reports_hardware_ptp(sample(c.file)), c.expected) << c.file;
  }
  EXPECT_FALSE(reports_hardware_ptp(""));
  // Anywhere in the report counts, as a plain substring.
  EXPECT_TRUE(reports_hardware_ptp("hardware-receivehardware-transmithardware-raw-clock"));
}

struct Judged {
  bool answer;
  std::string output;
};

Judged judge(const Result<ProcessResult>& run) {
  console::StringSource source("");
  std::ostringstream out;
  console::Console console{source, out, true};
  const bool answer = judge_ethtool_run(console, run);
  return {answer, out.str()};
}

TEST(JudgeEthtoolRun, DecidesOnTheReportWhateverTheExitStatus) {
  const Judged judged = judge(ProcessResult{76, sample("new_hardware.txt"), "netlink error: something\n"});
  EXPECT_TRUE(judged.answer);
  EXPECT_EQ(judged.output, "");  // the error output is never shown
  EXPECT_FALSE(judge(ProcessResult{0, sample("old_no_raw_clock.txt"), ""}).answer);
}

TEST(JudgeEthtoolRun, APlainErrorLineWhenItCouldNotRun) {
  const Judged judged = judge(Error{"ethtool: command not found", 2});
  EXPECT_FALSE(judged.answer);
  EXPECT_EQ(judged.output, "Error: ethtool: command not found\n");  // plain, not red
}

TEST(JudgeEthtoolRun, APlainErrorLineWhenTheReportIsNotUtf8) {
  const Judged judged = judge(ProcessResult{0, sample("new_hardware.txt") + "\xff\n", ""});
  EXPECT_FALSE(judged.answer);
  EXPECT_EQ(judged.output, "Error: the output of ethtool is not valid UTF-8 text\n");
}

TEST(EthtoolCommand, TheNameIsOneArgumentWhateverItHolds) {
  EXPECT_EQ(ethtool_timestamping_command("eth0"), (std::vector<std::string>{"ethtool", "-T", "eth0"}));
  EXPECT_EQ(ethtool_timestamping_command("-x; rm -rf /"),
            (std::vector<std::string>{"ethtool", "-T", "-x; rm -rf /"}));
}

TEST(IsValidUtf8, AcceptsUtf8AndRefusesWhatPythonsDecoderRefuses) {
  EXPECT_TRUE(is_valid_utf8(""));
  EXPECT_TRUE(is_valid_utf8("plain"));
  EXPECT_TRUE(is_valid_utf8("R\xc3\xa9seau \xe2\x82\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf"));
  const char* refused[] = {
      "\x80",              // lone continuation byte
      "\xc3",              // cut short
      "\xc0\xaf",          // overlong "/"
      "\xe0\x80\xaf",      // overlong, three bytes
      "\xed\xa0\x80",      // surrogate
      "\xf4\x90\x80\x80",  // beyond U+10FFFF
      "\xf8\x88\x80\x80\x80",
      "\xe2\x82",          // cut short at the end
      "\xe2(\xac",         // bad continuation
  };
  for (const char* bytes : refused) EXPECT_FALSE(is_valid_utf8(bytes)) << testing::PrintToString(bytes);
}

}  // namespace
}  // namespace zelvo::host
