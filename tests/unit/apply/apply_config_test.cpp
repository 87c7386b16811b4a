/*
 * Runs the whole apply step on a Socket-mode record and on inputs that must stop it: a bad record,
 * a missing or malformed template and an output path that cannot be written. Each test changes the
 * fixture's record or folder, calls apply() and compares the complete console text, so an extra or
 * missing line fails as well. The failing cases also check what is left at the output path, or the
 * message about it.
 */
#include "apply/apply_config.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "apply_fixture.h"
#include "host/files.h"

namespace zelvo::apply {
namespace {

using config::Value;
using testing_support::ApplyFixture;
using testing_support::kTemplates;

// The cores 0 and 1 become one ForbiddenCore element each, in list order. The package pointer
// stays null because Socket mode has no use for the package.
TEST_F(ApplyFixture, SocketRecordWritesTheServiceFile) {
  zelvo_config.set("forbidden_cores", Value::int_list({0, 1}));
  EXPECT_TRUE(apply());
  EXPECT_EQ(out.str(), "ZELVO configured successfully\n");
  EXPECT_EQ(written(),
            "<?xml version=\"1.0\" ?>\n"
            "<NorqConfig>\n"
            "   <Core>\n"
            "      <Threads>4</Threads>\n"
            "      <KernelNetworkMode>Socket</KernelNetworkMode>\n"
            "   </Core>\n"
            "   <CPU>\n"
            "      <ForbiddenCore>0</ForbiddenCore>\n"
            "      <ForbiddenCore>1</ForbiddenCore>\n"
            "   </CPU>\n"
            "   <Logger>\n"
            "      <Level>3</Level>\n"
            "      <Debug>StdOutputLog,SysLog</Debug>\n"
            "   </Logger>\n"
            "</NorqConfig>");
  EXPECT_EQ(state.package, nullptr);
}

// A mode that is absent and a mode that is none give the same message. The other problems are a
// number where a list of cores belongs and a control character that XML cannot hold.
TEST_F(ApplyFixture, RecordProblemsStopBeforeAnythingIsReadOrWritten) {
  struct Problem {
    std::function<void(config::Section&)> spoil;
    std::string line;
  };
  const std::vector<Problem> problems = {
      {[](config::Section& s) { s.erase("dpdk_mode"); }, "ERROR : ZELVO mode cannot be found in config\n"},
      {[](config::Section& s) { s.set("dpdk_mode", Value::none()); }, "ERROR : ZELVO mode cannot be found in config\n"},
      {[](config::Section& s) { s.set("conductor_cores", Value::from_int(3)); },
       "ERROR : The value of 'conductor_cores' must be a list of cores, not 3\n"},
      {[](config::Section& s) {
         s.set("dpdk_mode", Value::from_bool(true));  // refused before the package is looked for
         s.set("use_ptp", Value::from_bool(true));
         s.set("ptp_nic", Value::from_text("eth\x01"));
       },
       "ERROR : The value of 'ptp_nic' cannot be written to XML: character U+0001\n"},
  };
  // Each spoil function edits the record in place, so every round starts again from this copy;
  // otherwise the problems would pile up and the first one would hide the rest.
  const config::Section good = zelvo_config;
  for (const Problem& problem : problems) {
    zelvo_config = good;
    problem.spoil(zelvo_config);
    out.str("");
    EXPECT_FALSE(apply());
    EXPECT_EQ(out.str(), problem.line);
  }
  // The record itself is good here but stored under another section name, so only the section
  // lookup can fail.
  config::ConfigDict without_section;
  without_section.set("default", good);
  out.str("");
  EXPECT_FALSE(apply_with(without_section));
  EXPECT_EQ(out.str(), "ERROR : Section 'zelvo_config' cannot be found in config\n");
  // The counter covers all five runs above: none of them got as far as asking for the service
  // folder.
  EXPECT_EQ(folder_asked, 0);
  EXPECT_FALSE(std::filesystem::exists(output()));
}

// The exact comparison also shows that the general closing error, which follows a failed settings
// tool, is not printed here.
TEST_F(ApplyFixture, MissingTemplateIsOneErrorLineAndNoClosingLine) {
  std::filesystem::remove(folder.path() / "norqconfig_socket.xml");
  EXPECT_FALSE(apply());
  EXPECT_EQ(out.str(), "ERROR : Could not read template '" + (folder.path() / "norqconfig_socket.xml").string() +
                           "': No such file or directory\n");
  EXPECT_FALSE(std::filesystem::exists(output()));
}

TEST_F(ApplyFixture, MalformedTemplateNamesLineAndColumnAndLeavesTheOldFile) {
  std::filesystem::copy_file(kTemplates / "malformed.xml", folder.path() / "norqconfig_socket.xml",
                             std::filesystem::copy_options::overwrite_existing);
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // apply() runs.
  std::ofstream(output()) << "old contents";
  EXPECT_FALSE(apply());
  EXPECT_EQ(out.str(), "ERROR : Could not read template '" + (folder.path() / "norqconfig_socket.xml").string() +
                           "': not well-formed (invalid token) at line 5, column 4\n");
  // The old text survives because the template has to parse before the output file is touched.
  EXPECT_EQ(written(), "old contents");
}

TEST_F(ApplyFixture, UnwritableOutputIsOneErrorLine) {
  // A directory in the place of the file makes the write fail whatever rights the user running the
  // test has, which removing write permission would not do for root.
  std::filesystem::create_directory(output());
  EXPECT_FALSE(apply());
  EXPECT_EQ(out.str(), "ERROR : Could not write '" + output().string() + "': Is a directory\n");
}

}  // namespace
}  // namespace zelvo::apply
