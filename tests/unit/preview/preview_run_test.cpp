/*
 * Runs the whole preview against a temporary service folder and checks its exit status, its
 * printed text and the files it leaves behind. A fixture writes the templates and a record, and
 * replaces the host's answers with values that a test sets before the run. The run renders the new
 * XML from the template, shows how it differs from today's file, then prints the hand-over and the
 * warnings. Most of the cases fix that order, or what must stay unwritten when the run ends in
 * trouble. Output gathers in one stream for the whole test, so a test that compares several runs
 * has to empty it in between.
 */
#include "preview/preview_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "console/exit_status.h"
#include "host/files.h"
#include "host/temp_folder_test.h"

namespace zelvo::preview {
namespace {

// Holds only the network mode. The CPU and Logger parts of the expected result come from the
// edits, and the declaration and the final line feed differ too, so an unedited copy of the
// template could not pass for the result.
constexpr const char* kTemplate =
    "<?xml version=\"1.0\"?>\n<Norq>\n   <Core>\n      <KernelNetworkMode>Socket</KernelNetworkMode>\n   </Core>\n</Norq>\n";

// What the application writes for kTemplate and a Socket record with
// forbidden_cores [3] (the line ending aside).
constexpr const char* kApplied =
    "<?xml version=\"1.0\" ?>\n<Norq>\n   <Core>\n      <KernelNetworkMode>Socket</KernelNetworkMode>\n   </Core>\n"
    "   <CPU>\n      <ForbiddenCore>3</ForbiddenCore>\n   </CPU>\n   <Logger>\n      <Debug>StdOutputLog,SysLog</Debug>\n"
    "   </Logger>\n</Norq>";

class PreviewRunTest : public host::TempFolderTest {
 protected:
  void SetUp() override {
    // Has to come first, because the paths below are built on folder().
    TempFolderTest::SetUp();
    std::filesystem::create_directory(norq());
    // Both modes get the same text, so a test can switch the record to DPDK mode without writing a
    // template of its own.
    write(norq() / "norqconfig_socket.xml", kTemplate);
    write(norq() / "norqconfig_dpdk.xml", kTemplate);
    // The default record, in Socket mode. A test that needs another one writes over it before
    // calling run().
    write(folder() / "record.cfg", "[zelvo_config]\ndpdk_mode = False\nforbidden_cores = [3]\nuse_ptp = False\n");
  }

  std::filesystem::path norq() const { return folder() / "norq"; }
  // SetUp does not create this file, so a test starts without today's configuration unless it
  // writes one.
  std::string today_path() const { return (norq() / "norqconfig.xml").string(); }

  static void write(const std::filesystem::path& path, std::string_view text) {
    // Binary mode keeps line endings as given; the Windows case depends on its carriage returns
    // reaching the file.
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string read(const std::filesystem::path& path) {
    const auto text = host::read_file(path);
    // A marker in place of the text makes a missing file fail the comparison with a readable
    // message.
    return text.ok() ? text.value() : "<missing>";
  }

  int run(PreviewOptions options = {}) {
    // The options are taken by value so that the default record can be filled in here; most tests
    // care only about the other fields.
    if (options.config_file.empty()) options.config_file = (folder() / "record.cfg").string();
    // The callbacks return the fixture's members when the preview asks for them, but windows is
    // copied at this point. Setting all of them before run() covers both.
    const PreviewHost on_host{
        [this] { return norq(); },
        [this](std::vector<std::string>&) { return facts; },
        [this](const config::ZelvoRecord&, const config::ConfigDict&, const std::filesystem::path& service_folder) {
          // Keeps the folder of each request, so a test can tell whether the hand-over was asked
          // for at all and for which folder.
          handover_folders.push_back(service_folder);
          return handover;
        },
        windows,
    };
    return preview_with(console, options, on_host);
  }

  static PreviewOptions strict() {
    PreviewOptions options;
    options.strict = true;
    return options;
  }
  static PreviewOptions writing_to(std::string output) {
    PreviewOptions options;
    options.output = std::move(output);
    return options;
  }

  // With no fact set, the host checks have nothing to compare and give no warnings, so each test
  // sets just the facts it needs.
  HostFacts facts;
  HandoverPreview handover;
  std::vector<std::filesystem::path> handover_folders;
  bool windows = false;
  console::StringSource no_input{""};
  std::ostringstream out;
  // Built from no_input and out, so it has to be declared after them: members are initialized in
  // the order of declaration.
  console::Console console{no_input, out, false};
};

TEST_F(PreviewRunTest, WithoutTodaysFileTheWholeTextIsNew) {
  EXPECT_EQ(run(), kPreviewChanged);
  // "-0,0" says that the old side is empty, and "+1,12" counts the twelve lines of kApplied.
  EXPECT_TRUE(out.str().starts_with("--- " + today_path() + "\n+++ " + today_path() + "\n@@ -0,0 +1,12 @@\n+<?xml"));
  EXPECT_TRUE(out.str().ends_with("+</Norq>\n\\ No newline at end of file\n"));
  EXPECT_EQ(entry_names().size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(today_path())) << "the preview wrote norqconfig.xml";
}

TEST_F(PreviewRunTest, TodaysFileAsTheApplicationWroteItIsNoChange) {
  write(today_path(), kApplied);
  EXPECT_EQ(run(), kPreviewNoChange);
  EXPECT_EQ(out.str(), "No change to " + today_path() + "\n");
  EXPECT_TRUE(handover_folders.empty()) << "no hand-over outside DPDK mode";
}

TEST_F(PreviewRunTest, WarningsComeLastAndStrictMakesThemTrouble) {
  write(today_path(), kApplied);
  // CPUs 0 to 2 leave core 3 of the default record without a match, which gives exactly one
  // warning.
  facts.logical_cpus = std::vector<int>{0, 1, 2};
  const std::string expected = "No change to " + today_path() + "\n" +
                               "WARNING : core 3 in forbidden_cores is not a logical CPU of this host (0 to 2)\n";
  EXPECT_EQ(run(), kPreviewNoChange);
  EXPECT_EQ(out.str(), expected);
  out.str("");
  // Strict mode changes the exit status from no change to trouble, while the printed text stays
  // the same.
  EXPECT_EQ(run(strict()), kPreviewTrouble);
  EXPECT_EQ(out.str(), expected);
}

TEST_F(PreviewRunTest, OutputReceivesTheNewTextAndNamesTheNewSide) {
  const std::filesystem::path output = folder() / "new.xml";
  write(today_path(), "old");
  // The old side of the diff still names today's file, which keeps its content; only the new side
  // takes the name of the output.
  EXPECT_EQ(run(writing_to(output.string())), kPreviewChanged);
  EXPECT_EQ(read(output), kApplied);
  EXPECT_EQ(read(today_path()), "old");
  EXPECT_TRUE(out.str().starts_with("--- " + today_path() + "\n+++ " + output.string() + "\n"));
}

TEST_F(PreviewRunTest, AnOutputThatCannotBeWrittenIsTrouble) {
  // The folder "absent" does not exist and is not created for the user, so opening the file fails.
  EXPECT_EQ(run(writing_to((folder() / "absent" / "new.xml").string())), kPreviewTrouble);
  EXPECT_TRUE(out.str().ends_with("ERROR : Could not write '" + (folder() / "absent" / "new.xml").string() +
                                  "': No such file or directory\n"));
}

TEST_F(PreviewRunTest, AMissingTemplateIsTheApplicationsErrorLineAndWritesNothing) {
  std::filesystem::remove(norq() / "norqconfig_socket.xml");
  const std::filesystem::path output = folder() / "new.xml";
  EXPECT_EQ(run(writing_to(output.string())), kPreviewTrouble);
  // The whole output is compared, so the error line also proves that no diff was printed before
  // it.
  EXPECT_EQ(out.str(), "ERROR : Could not read template '" + (norq() / "norqconfig_socket.xml").string() +
                           "': No such file or directory\n");
  EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(PreviewRunTest, StrictTroubleWritesNothing) {
  facts.logical_cpus = std::vector<int>{0, 1, 2};
  PreviewOptions options = writing_to((folder() / "new.xml").string());
  options.strict = true;
  EXPECT_EQ(run(options), kPreviewTrouble);
  EXPECT_TRUE(out.str().ends_with("WARNING : core 3 in forbidden_cores is not a logical CPU of this host (0 to 2)\n"));
  EXPECT_FALSE(std::filesystem::exists(folder() / "new.xml"));
  // The same options without strict now write the file, which shows that the warning held the
  // write back only because of strict.
  options.strict = false;
  EXPECT_EQ(run(options), kPreviewChanged);
  EXPECT_EQ(read(folder() / "new.xml"), kApplied);
}

TEST_F(PreviewRunTest, ThePackageStoppingTheApplicationIsTroubleWithoutADiff) {
  // The record has to be in DPDK mode, as the hand-over is not asked for in Socket mode.
  write(folder() / "record.cfg", "[zelvo_config]\ndpdk_mode = True\nnics = ['a']\nuse_ptp = False\n");
  handover.application_stops = true;
  EXPECT_EQ(run(writing_to((folder() / "new.xml").string())), kPreviewTrouble);
  EXPECT_EQ(out.str(), "");  // the host printed what the application would print
  EXPECT_FALSE(std::filesystem::exists(folder() / "new.xml"));
}

TEST_F(PreviewRunTest, TheEditsErrorLinesBecomeWarningsNamingTheTemplate) {
  // The second, empty Core makes the path ./Core ambiguous. The edits still go through, so the run
  // ends with a change and not with trouble.
  write(norq() / "norqconfig_socket.xml",
        "<Norq>\n<Core><KernelNetworkMode>Socket</KernelNetworkMode></Core>\n<Core/>\n</Norq>\n");
  EXPECT_EQ(run(), kPreviewChanged);
  const std::string printed = out.str();
  // "ERROR" may appear only inside the quoted part of the warning, not at the start of a printed
  // line.
  EXPECT_FALSE(printed.starts_with("ERROR") || printed.find("\nERROR") != std::string::npos) << printed;
  EXPECT_TRUE(printed.ends_with("WARNING : the template '" + (norq() / "norqconfig_socket.xml").string() +
                                "' has more than one ./Core: applying this file would print "
                                "\"ERROR : Multiple tags for ./Core\" 3 times\n"))
      << printed;
}

TEST(TemplateWarning, QuotesTheLineAndCountsItsRepeats) {
  // A count of 1 adds no suffix, while 2 adds " 2 times". A "Multiple tags for" message is turned
  // into the path it names, and other messages get the general wording.
  EXPECT_EQ(template_warning("t.xml", "Multiple tags for ./Ptp", 1),
            "the template 't.xml' has more than one ./Ptp: applying this file would print "
            "\"ERROR : Multiple tags for ./Ptp\"");
  EXPECT_EQ(template_warning("t.xml", "something else", 2),
            "the template 't.xml' does not fit the edits: applying this file would print "
            "\"ERROR : something else\" 2 times");
}

// An --output that names the record or a file of the service folder is
// refused before anything is shown, and nothing is written anywhere (the
// cases of the refusal itself are in refused_output_test.cpp).
TEST_F(PreviewRunTest, AnOutputNamingTheRecordOrTheServiceFolderIsRefused) {
  write(today_path(), "today");
  const std::string record = (folder() / "record.cfg").string();
  const std::string record_text = read(record);
  const std::string in_folder = "--output may not name a file of the service folder '" + norq().string() + "': '";
  // The last row names a file that does not exist yet: being inside the service folder is enough
  // for a refusal, even when nothing would be overwritten.
  const struct {
    std::string output;
    std::string error;
  } rows[] = {
      {record, "--output may not name the configuration file: '" + record + "'"},
      {today_path(), in_folder + today_path() + "'"},
      {(norq() / "norqconfig_socket.xml").string(), in_folder + (norq() / "norqconfig_socket.xml").string() + "'"},
      {(norq() / "new.xml").string(), in_folder + (norq() / "new.xml").string() + "'"},
  };
  for (const auto& row : rows) {
    out.str("");
    EXPECT_EQ(run(writing_to(row.output)), kPreviewTrouble) << row.output;
    // Comparing the whole output shows that the refusal comes before any diff.
    EXPECT_EQ(out.str(), "ERROR : " + row.error + "\n");
  }
  EXPECT_EQ(read(record), record_text);
  EXPECT_EQ(read(today_path()), "today");
  EXPECT_EQ(read(norq() / "norqconfig_socket.xml"), kTemplate);
  EXPECT_FALSE(std::filesystem::exists(norq() / "new.xml"));
}

TEST_F(PreviewRunTest, TroubleStopsBeforeAnythingIsShown) {
  // "<Norq>" is six characters long and never closed, so the parser runs out of input at column 7.
  write(norq() / "norqconfig_socket.xml", "<Norq>");
  EXPECT_EQ(run(), kPreviewTrouble);
  EXPECT_EQ(out.str(), "ERROR : Could not read template '" + (norq() / "norqconfig_socket.xml").string() +
                           "': no element found at line 1, column 7\n");

  out.str("");
  // The template is restored so that the next run gets as far as reading today's file.
  write(norq() / "norqconfig_socket.xml", kTemplate);
  std::filesystem::create_directory(today_path());  // exists, but cannot be read as a file
  EXPECT_EQ(run(), kPreviewTrouble);
  EXPECT_TRUE(out.str().starts_with("ERROR : Could not read '" + today_path() + "': ")) << out.str();

  out.str("");
  // A bare number where a list of cores is expected stops the run.
  write(folder() / "record.cfg", "[zelvo_config]\ndpdk_mode = False\nforbidden_cores = 3\n");
  EXPECT_EQ(run(), kPreviewTrouble);
  const std::string printed = out.str();
  EXPECT_EQ(printed.substr(0, 8), "ERROR : ");
  // One line feed means that the trouble is reported as a single line with nothing after it.
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
}

TEST_F(PreviewRunTest, DpdkModeShowsTheHandOverAfterTheDiffAndItsCountOfVirtualInterfaces) {
  write(folder() / "record.cfg",
        "[zelvo_config]\ndpdk_mode = True\nnics = ['a', 'b']\nptp_nic = veth1\nuse_ptp = True\n");
  facts.interfaces = std::vector<std::string>{"lo"};
  handover.lines = {"QXDPDK would receive:", "  NUMA nodes: 1"};
  handover.warnings = {"from the hand-over"};
  // This count wins over the two nics of the record. Counting those would also allow veth1, and
  // the last warning below would not appear.
  handover.other_nics = 1;  // one virtual interface: veth0
  EXPECT_EQ(run(), kPreviewChanged);
  EXPECT_EQ(handover_folders, std::vector<std::filesystem::path>{norq()});
  // Fixes the order after the diff: the hand-over's lines, then its own warnings, then those of
  // the host checks.
  EXPECT_TRUE(out.str().ends_with("+</Norq>\n\\ No newline at end of file\nQXDPDK would receive:\n  NUMA nodes: 1\n"
                                  "WARNING : from the hand-over\n"
                                  "WARNING : 'veth1' in ptp_nic is not a network interface of this host\n"))
      << out.str();
}

TEST_F(PreviewRunTest, ANicThatCarriesTheHostsTrafficIsWarnedAboutInDpdkModeOnly) {
  host::NetworkState network;
  // A default address with prefix length 0 makes this a default route, and the mapping below ties
  // eth0 to the NIC named in the record.
  network.routes = {host::Route{"eth0", host::IpAddress{}, 0}};
  network.nic_interfaces = {{"0000:3b:00.0", {"eth0"}}};
  facts.network = network;
  facts.logical_cpus = std::vector<int>{0, 1, 2};
  const std::string line =
      "WARNING : NIC 0000:3b:00.0 (eth0) holds the default route: after the reboot this host may be unreachable\n";
  write(folder() / "record.cfg", "[zelvo_config]\ndpdk_mode = True\nnics = ['0000:3b:00.0']\nforbidden_cores = [3]\n"
                                 "use_ptp = False\n");
  EXPECT_EQ(run(), kPreviewChanged);
  // The warning about traffic comes after the one about cores, so it is the last thing the user
  // reads.
  EXPECT_TRUE(out.str().ends_with(
      "WARNING : core 3 in forbidden_cores is not a logical CPU of this host (0 to 2)\n" + line)) << out.str();
  out.str("");
  // Without the CPU list the core warning disappears, so the traffic warning alone has to turn the
  // strict run into trouble.
  facts.logical_cpus.reset();
  EXPECT_EQ(run(strict()), kPreviewTrouble);
  EXPECT_TRUE(out.str().ends_with("\n" + line)) << out.str();
  // The same NIC in a Socket-mode record stays with the kernel.
  out.str("");
  write(folder() / "record.cfg", "[zelvo_config]\ndpdk_mode = False\nnics = ['0000:3b:00.0']\nuse_ptp = False\n");
  // Strict would turn a warning into trouble, so this status already shows that there was none.
  EXPECT_EQ(run(strict()), kPreviewChanged);
  EXPECT_EQ(out.str().find("WARNING"), std::string::npos) << out.str();
}

TEST_F(PreviewRunTest, OnWindowsTheFileKeepsItsLineEndingsAndTheConsoleGetsLineFeeds) {
  windows = true;
  std::string applied_windows;
  for (const char c : std::string(kApplied)) applied_windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string today = applied_windows;
  // The replaced text "<ForbiddenCore>3" is 16 characters long. Today's file then forbids core 4
  // while the record asks for 3, which gives the diff one known pair of lines.
  today.replace(today.find("<ForbiddenCore>3"), 16, "<ForbiddenCore>4");
  write(today_path(), today);
  const std::filesystem::path output = folder() / "new.xml";
  EXPECT_EQ(run(writing_to(output.string())), kPreviewChanged);
  EXPECT_EQ(read(output), [&] {
    std::string text = applied_windows;
    // On Windows the Debug value ends in DebugApiLog where Linux has SysLog; the rest of the file
    // matches kApplied with CR LF line endings.
    text.replace(text.find("StdOutputLog,SysLog"), 19, "StdOutputLog,DebugApiLog");
    return text;
  }());
  EXPECT_NE(out.str().find("\n-      <ForbiddenCore>4</ForbiddenCore>\n+      <ForbiddenCore>3</ForbiddenCore>\n"),
            std::string::npos)
      << out.str();
  // The file keeps its carriage returns, but none may reach the console.
  EXPECT_EQ(out.str().find('\r'), std::string::npos);
}

TEST(ForConsole, OnlyACrLfPairLosesItsCarriageReturn) {
  // Only the return right before a line feed is dropped. The one between b and c stays, and so
  // does the last one, which follows a line feed instead of preceding it.
  EXPECT_EQ(for_console("a\r\nb\rc\n\r", true), "a\nb\rc\n\r");
  EXPECT_EQ(for_console("a\r\n", false), "a\r\n");
}

}  // namespace
}  // namespace zelvo::preview
