#include "app/service_restart.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace zelvo::app {
namespace {

struct PollCase {
  std::vector<std::string> answers;  // what each state query prints
  int expected_pauses;
  std::string expected_output;
};

class StopPollTest : public ::testing::TestWithParam<PollCase> {};

TEST_P(StopPollTest, PollsUntilStoppedPausingBetweenPolls) {
  const PollCase& c = GetParam();
  console::StringSource input("");
  std::ostringstream out;
  console::Console console{input, out, false};
  std::size_t polls = 0;
  int pauses = 0;
  wait_until_service_stopped(
      console, [&] { return c.answers.at(polls++); }, [&] { ++pauses; });
  EXPECT_EQ(polls, c.answers.size());
  EXPECT_EQ(pauses, c.expected_pauses);
  EXPECT_EQ(out.str(), c.expected_output);
}

const std::string kStopped =
    "SERVICE_NAME: NOSTREL Norq\n        TYPE               : 10  WIN32_OWN_PROCESS\n"
    "        STATE              : 1  STOPPED\n";
const std::string kStopPending = "SERVICE_NAME: NOSTREL Norq\n        STATE              : 3  STOP_PENDING\n";
const std::string kWaiting = "Waiting for the NOSTREL Norq service to be stopped...\n";
const std::string kDone = "The NOSTREL Norq service has been stopped.\n";

INSTANTIATE_TEST_SUITE_P(
    Table, StopPollTest,
    ::testing::Values(
        // Already stopped: no pause at all.
        PollCase{{kStopped}, 0, kDone},
        // Stopped at the third poll: two pauses.
        PollCase{{kStopPending, kStopPending, kStopped}, 2, kWaiting + kWaiting + kDone},
        // Nothing printed (an unknown service, or a shell that prints nothing) is not stopped.
        PollCase{{"", kStopped}, 1, kWaiting + kDone},
        // Both words are needed, anywhere, in exact case.
        PollCase{{"STOPPED\n", "state: stopped\n", "STATE STOPPED"}, 2, kWaiting + kWaiting + kDone}));

TEST(RestartQuestion, RebootOnlyOnLinuxInDpdkMode) {
  EXPECT_EQ(restart_question(false, true), "Do you want to reboot the system to apply configuration ?");
  EXPECT_EQ(restart_question(false, false), "Do you want to restart norq service to apply configuration ?");
  EXPECT_EQ(restart_question(true, true), "Do you want to restart norq service to apply configuration ?");
  EXPECT_EQ(restart_question(true, false), "Do you want to restart norq service to apply configuration ?");
}

}  // namespace
}  // namespace zelvo::app
