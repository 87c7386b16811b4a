/*
 * Plays whole dialogues for choosing logical cores: typed answers go in as one string, then the
 * printed text, the chosen cores and the reserved set are compared. prompt_core_param() reads the
 * topology, draws the map once and prompts until an answer passes; a refusal prints an error and
 * the prompt again. Accepted cores are sorted, freed of repeats and added to the caller's reserved
 * set, so later prompts would refuse them. Without a usable topology the prompt throws FatalExit.
 */
#include "wizard/core_selection.h"

#include <gtest/gtest.h>

#include "console/exit_status.h"
#include "wizard/core_test_support.h"

namespace zelvo::wizard {
namespace {

const CoreParam kPollingCore{"Virtual Interface Polling Core", config::Key::kVirtualInterfacePollingCore,
                             true, ""};
const CoreParam kConductorCores{"Conductor Cores", config::Key::kConductorCores, true, ""};
// Of the lists tested here, this is the one that accepts an empty answer, and it may hold core 0
// even when core 0 is forbidden.
const CoreParam kForbiddenCores{"Forbidden Cores", config::Key::kForbiddenCores, false, ""};

// The map of two_sockets_of_two_cores(), nothing reserved.
const std::string kMap = lines({"        Socket 0                     Socket 1         ",
                                "+-----------------------+    +-----------------------+",
                                "| Cores | Logical cores |    | Cores | Logical cores |",
                                "|-----------------------|    |-----------------------|",
                                "|   0   |    [0, 4]     |    |   0   |    [2, 6]     |",
                                "|   1   |    [1, 5]     |    |   1   |    [3, 7]     |",
                                "+-----------------------+    +-----------------------+"});
// Two sockets of two cores with two threads each make 8 logical cores, hence 0 to 7.
const std::string kMultiPrompt =
    "Please enter logical cores ID(s) (from 0 to 7)\n"
    "You can select multiple logical cores in a comma-separated list of ids or ranges: ";
// Typed answers are not echoed into the output, so the result or the error follows directly on the
// prompt's last line.
const std::string kSinglePrompt = "Please enter a logical core ID (from 0 to 7) : ";

// The selection is the list as it was parsed. Answers refused as not being numbers are quoted as
// typed, without brackets, so those errors are written out in full.
std::string error_line(const std::string& selection, const std::string& why) {
  return "ERROR : Invalid input \"" + selection + "\": " + why + "\n";
}

// What one prompt left behind. The reserved set goes in with the cores already taken and comes out
// with the accepted ones added; chosen stays empty when nothing was selected.
struct Dialogue {
  std::string output;
  std::optional<std::vector<int>> chosen;
  ReservedCores reserved;
  int topology_reads = 0;
};

// The answers need one line for each prompt the dialogue reaches, so a refused answer must be
// followed by one that is accepted.
Dialogue run(const std::string& answers, const CoreParam& param, ReservedCores reserved, bool forbid_core_0 = false,
             const host::CpuTopology& topology = two_sockets_of_two_cores()) {
  ConsoleOverStrings io(answers);
  Dialogue d;
  d.reserved = std::move(reserved);
  // Counts its calls, so a test can tell that the topology was not read again after a refusal.
  const TopologySource source = [&]() -> std::optional<host::CpuTopology> {
    ++d.topology_reads;
    return topology;
  };
  // The parameter itself decides between the single and the list prompt; d.reserved is changed in
  // place by the call.
  d.chosen = prompt_core_param(io.console, param, d.reserved, param.multiple_cores(), forbid_core_0,
                               source);
  d.output = io.out.str();
  return d;
}

TEST(CoreSelection, RepeatsAreDroppedAndTheRestSorted) {
  const Dialogue d = run("3, 3, 1\n", kConductorCores, {});
  EXPECT_EQ(d.output, kMap + kMultiPrompt + "You have selected 2 logical cores: [1, 3]\n");
  EXPECT_EQ(d.chosen, (std::vector<int>{1, 3}));
  EXPECT_EQ(d.reserved, (ReservedCores{1, 3}));
}

TEST(CoreSelection, ReservedCoresAreRefusedQuotedAsTypedAndMarkedOnTheMap) {
  const Dialogue d = run("3, 3, 1\n<2\n", kConductorCores, {3});
  const std::string map_with_3 =
      lines({"        Socket 0                     Socket 1         ",
             "+-----------------------+    +-----------------------+",
             "| Cores | Logical cores |    | Cores | Logical cores |",
             "|-----------------------|    |-----------------------|",
             "|   0   |    [0, 4]     |    |   0   |    [2, 6]     |",
             "|   1   |    [1, 5]     |    |   1   |   [*3*, 7]    |",
             "+-----------------------+    +-----------------------+",
             "Logical cores currently reserved are shown between asterix : *core*."});
  // The refusal quotes the list with its repeats and in typed order, while the accepted line shows
  // it sorted and without repeats.
  EXPECT_EQ(d.output, map_with_3 + kMultiPrompt +
                          error_line("[3, 3, 1]", "you cannot select already reserved logical core IDs") +
                          kMultiPrompt + "You have selected 3 logical cores: [0, 1, 2]\n");
  EXPECT_EQ(d.reserved, (ReservedCores{0, 1, 2, 3}));
  EXPECT_EQ(d.topology_reads, 1);  // refusals do not redraw the map
}

TEST(CoreSelection, EmptyAnswerToAnOptionalListChoosesNothing) {
  const Dialogue d = run("\n", kForbiddenCores, {6});
  // Looks from the prompt onwards, because the map before it differs from kMap by the mark on 6.
  EXPECT_EQ(d.output.substr(d.output.find(kMultiPrompt)), kMultiPrompt + "You have selected 0 logical core: []\n");
  // Nothing selected is reported as no value rather than as an empty vector, and the reserved set
  // stays as it was.
  EXPECT_EQ(d.chosen, std::nullopt);
  EXPECT_EQ(d.reserved, (ReservedCores{6}));
}

TEST(CoreSelection, SingleCoreChosen) {
  // Blanks around the number are ignored; blanks inside it are refused, as the next test shows.
  const Dialogue d = run(" 7 \n", kPollingCore, {});
  EXPECT_EQ(d.output, kMap + kSinglePrompt + "You have selected 1 logical core: [7]\n");
  EXPECT_EQ(d.chosen, (std::vector<int>{7}));
}

TEST(CoreSelection, SingleCoreRefusals) {
  const std::string range = "select logical core IDs from 0 to 7";
  // Too large for a 64-bit integer: it must still be refused for its range and quoted with all its
  // digits.
  const std::string thirty_nines(30, '9');
  struct Case {
    std::string typed;
    std::string refusal;
  };
  // Text that is not one whole number is quoted as typed. A number out of range is quoted in its
  // plain form, so -0009 becomes [-9] and +99999999999 loses its sign.
  const std::vector<Case> cases = {
      {"7a", "ERROR : Invalid input \"7a\": please only enter numbers\n"},
      {"", "ERROR : Invalid input \"\": please only enter numbers\n"},
      {" 1 2", "ERROR : Invalid input \" 1 2\": please only enter numbers\n"},
      {"1_0", "ERROR : Invalid input \"1_0\": please only enter numbers\n"},
      {"3-4", "ERROR : Invalid input \"3-4\": please only enter numbers\n"},
      {"8", error_line("[8]", range)},
      {"-1", error_line("[-1]", range)},
      {"-0009", error_line("[-9]", range)},
      {thirty_nines, error_line("[" + thirty_nines + "]", range)},
      {"-" + thirty_nines, error_line("[-" + thirty_nines + "]", range)},
      {"+99999999999", error_line("[99999999999]", range)},
  };
  for (const Case& c : cases) {
    // The second answer ends the dialogue and also shows that a plus sign and leading zeros are
    // accepted: +0005 is core 5.
    const Dialogue d = run(c.typed + "\n+0005\n", kPollingCore, {});
    EXPECT_EQ(d.output, kMap + kSinglePrompt + c.refusal + kSinglePrompt + "You have selected 1 logical core: [5]\n")
        << c.typed;
  }
}

// "a, a+1, ..., b".
std::string count_from(int a, int b) {
  std::string text;
  // The separator goes before each number except the first, so count_from(0, 2) gives "0, 1, 2";
  // an a above b gives an empty text.
  for (int n = a; n <= b; ++n) text += (n > a ? ", " : "") + std::to_string(n);
  return text;
}

TEST(CoreSelection, ListRefusals) {
  const std::string range = "select logical core IDs from 0 to 7";
  struct Case {
    std::string typed;
    std::string refusal;
  };
  // Unreadable items are dropped, so "x, -3, <" is refused as an empty list and not for its range.
  // Both cut quotes hold 8192 numbers: 0 to 8191 in one, 1 followed by 0 to 8190 in the other.
  const std::vector<Case> cases = {
      {"", error_line("[]", "please select at least 1 core")},
      {"x, -3, <", error_line("[]", "please select at least 1 core")},
      {"6-9", error_line("[6, 7, 8, 9]", range)},
      {"0-15", error_line("[0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15]", range)},
      // A range past the host's last CPU is quoted whole.
      {"0-30", error_line("[" + count_from(0, 30) + "]", range)},
      {"<40, 3", error_line("[" + count_from(0, 40) + ", 3]", range)},
      // Far bounds are read up to the highest CPU any host can have.
      {"<99999999999", error_line("[" + count_from(0, 8191) + ", ...]", range)},
      {"1, 0-4000000000", error_line("[1, " + count_from(0, 8190) + ", ...]", range)},
      {"2, 123456789012345678901234567890", error_line("[2, 123456789012345678901234567890]", range)},
  };
  for (const Case& c : cases) {
    const Dialogue d = run(c.typed + "\n4\n", kConductorCores, {});
    EXPECT_EQ(d.output, kMap + kMultiPrompt + c.refusal + kMultiPrompt + "You have selected 1 logical core: [4]\n")
        << c.typed;
  }
}

TEST(CoreSelection, CoreZeroIsRefusedWhenForbiddenExceptForTheForbiddenCores) {
  const std::string prompt1 = "Please enter a logical core ID (from 1 to 7) : ";
  const Dialogue single = run("0\n1\n", kPollingCore, {}, true);
  EXPECT_EQ(single.output, kMap + prompt1 + error_line("[0]", "you cannot select logical core ID 0") + prompt1 +
                               "You have selected 1 logical core: [1]\n");

  const std::string multi1 = "Please enter logical cores ID(s) (from 1 to 7)\n"
                             "You can select multiple logical cores in a comma-separated list of ids or ranges: ";
  // The prompt still offers 1 to 7, yet "<1", which means 0 and 1, is accepted for this list.
  const Dialogue list = run("<1\n", kForbiddenCores, {}, true);
  EXPECT_EQ(list.output, kMap + multi1 + "You have selected 2 logical cores: [0, 1]\n");
  EXPECT_EQ(list.chosen, (std::vector<int>{0, 1}));
}

TEST(CoreSelection, ChecksComeInTheirOrder) {
  const std::string multi1 = "Please enter logical cores ID(s) (from 1 to 7)\n"
                             "You can select multiple logical cores in a comma-separated list of ids or ranges: ";
  // Range before core 0, core 0 before reserved; the range message names the offered start.
  const Dialogue d = run("0, 9\n0, 3\n3\n5\n", kConductorCores, {3}, true);
  // Each answer breaks one rule fewer: "0, 9" is out of range and holds 0, "0, 3" holds 0 and a
  // reserved core, "3" is reserved, and "5" passes. Reordering the checks would change the first
  // two messages.
  EXPECT_EQ(d.output.substr(d.output.find(multi1)),
            multi1 + error_line("[0, 9]", "select logical core IDs from 1 to 7") + multi1 +
                error_line("[0, 3]", "you cannot select logical core ID 0") + multi1 +
                error_line("[3]", "you cannot select already reserved logical core IDs") + multi1 +
                "You have selected 1 logical core: [5]\n");
}

TEST(CoreSelection, ThreadCountOfTheFirstCoreSetsTheOfferedRange) {
  // First core has two threads, the other two one each: L = 3 * 2 = 6.
  const auto topology = topology_of({{{"0", 0}, {0, 3}}, {{"0", 1}, {1}}, {{"0", 2}, {2}}});
  // The answer is checked against the computed range, not against the ids on the map, whose
  // highest is 3.
  const Dialogue d = run("5\n", kPollingCore, {}, false, topology);
  EXPECT_NE(d.output.find("Please enter a logical core ID (from 0 to 5) : You have selected 1 logical core: [5]\n"),
            std::string::npos);
}

TEST(CoreSelection, NoTopologyEndsTheRun) {
  ConsoleOverStrings io("1\n");
  ReservedCores reserved;
  // Turns the exit into a value that can be compared. Both calls below write to the same console,
  // so the first must leave the output empty for the second comparison to hold.
  const auto end_status = [&](const TopologySource& source) {
    try {
      prompt_core_param(io.console, kPollingCore, reserved, false, false, source);
    } catch (const FatalExit& exit) {
      return exit.status;
    }
    // Reached when the prompt returned normally, so that a missing FatalExit shows up as a wrong
    // status.
    return -1;
  };
  EXPECT_EQ(end_status([] { return std::optional<host::CpuTopology>{}; }), kExitFailure);
  EXPECT_EQ(io.out.str(), "");  // the source has said why
  // An empty topology is a read that worked but found no CPU. The source has nothing to report
  // then, so the prompt prints the error itself.
  EXPECT_EQ(end_status([] { return std::optional<host::CpuTopology>{host::CpuTopology{}}; }), kExitFailure);
  EXPECT_EQ(io.out.str(), "ERROR : No logical CPU found on this host\n");
}

TEST(CoreSelection, RangesTypedOverAndOverAreAcceptedThoughTheirQuoteWouldBeCut) {
  std::string typed;
  // Makes 21,000 numbers, more than a quote shows. The limit applies to the quote and not to the
  // answer, which comes down to seven cores.
  for (int i = 0; i < 3000; ++i) typed += "1-7,";
  const Dialogue d = run(typed + "\n", kConductorCores, {});
  EXPECT_EQ(d.chosen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  // The same answer ending in a range over a reserved CPU is refused, its quote cut.
  const Dialogue refused = run(typed + "0-3\n4\n", kConductorCores, {0});
  // The reserved 0 comes after the first 21,000 numbers, past the point where the quote is cut,
  // and must still be found. Comparing the end of the output avoids spelling out the long quote.
  EXPECT_TRUE(refused.output.ends_with(
      ", ...]\": you cannot select already reserved logical core IDs\n" + kMultiPrompt +
      "You have selected 1 logical core: [4]\n"));
}

TEST(CoreSelection, ListOfTenThousandItemsIsAccepted) {
  std::string typed;
  // Counts down from 7 to 0 over and over, so the answer needs both sorting and the removal of
  // repeats: each core is typed 1,250 times.
  for (int i = 0; i < 10000; ++i) typed += std::to_string(7 - i % 8) + ",";
  const Dialogue d = run(typed + "\n", kConductorCores, {});
  EXPECT_EQ(d.chosen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

}  // namespace
}  // namespace zelvo::wizard
