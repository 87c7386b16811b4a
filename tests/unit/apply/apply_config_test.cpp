#include "apply/apply_config.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fake_package.h"
#include "host/files.h"
#include "stub_programs.h"

namespace zelvo::apply {
namespace {

using config::Value;
using testing_support::CapturedStdout;
using testing_support::FakePackage;
using testing_support::nic;
using testing_support::StubPrograms;

const std::filesystem::path kTemplates = std::filesystem::path(ZELVO_FIXTURES_DIR) / "templates";

struct ApplyFixture : ::testing::Test {
  ApplyFixture() : folder(std::move(host::TempDir::create("zelvo_norq_").value())) {
    for (const char* name : {"norqconfig_socket.xml", "norqconfig_dpdk.xml"}) {
      std::filesystem::copy_file(kTemplates / name, folder.path() / name);
    }
    zelvo_config.set("dpdk_mode", Value::from_bool(false));
    zelvo_config.set("use_ptp", Value::from_bool(false));
  }

  bool apply() {
    config::ConfigDict dict;
    dict.set(config::kZelvoSection, zelvo_config);
    return apply_with(dict);
  }

  bool apply_with(const config::ConfigDict& dict) {
    const ApplyHost on_host{[this] {
                              ++folder_asked;
                              return folder.path();
                            },
                            false};
    return apply_config_with(state, dict, on_host);
  }

  std::filesystem::path output() const { return folder.path() / "norqconfig.xml"; }
  std::string written() const {
    const auto text = host::read_file(output());
    return text.ok() ? text.value() : "<missing>";
  }

  host::TempDir folder;
  console::StringSource no_input{""};
  std::ostringstream out;
  console::Console console{no_input, out, false};
  host::RunState state{console};
  config::Section zelvo_config;
  int folder_asked = 0;
};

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
  };
  const config::Section good = zelvo_config;
  for (const Problem& problem : problems) {
    zelvo_config = good;
    problem.spoil(zelvo_config);
    out.str("");
    EXPECT_FALSE(apply());
    EXPECT_EQ(out.str(), problem.line);
  }
  config::ConfigDict without_section;
  without_section.set("default", good);
  out.str("");
  EXPECT_FALSE(apply_with(without_section));
  EXPECT_EQ(out.str(), "ERROR : Section 'zelvo_config' cannot be found in config\n");
  EXPECT_EQ(folder_asked, 0);
  EXPECT_FALSE(std::filesystem::exists(output()));
}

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
  std::ofstream(output()) << "old contents";
  EXPECT_FALSE(apply());
  EXPECT_EQ(out.str(), "ERROR : Could not read template '" + (folder.path() / "norqconfig_socket.xml").string() +
                           "': not well-formed (invalid token) at line 5, column 4\n");
  EXPECT_EQ(written(), "old contents");
}

TEST_F(ApplyFixture, UnwritableOutputIsOneErrorLine) {
  std::filesystem::create_directory(output());
  EXPECT_FALSE(apply());
  EXPECT_EQ(out.str(), "ERROR : Could not write '" + output().string() + "': Is a directory\n");
}

TEST_F(ApplyFixture, DpdkRecordWritesTheFileThenHandsOverToThePackage) {
  auto fake = std::make_unique<FakePackage>();
  FakePackage* package = fake.get();
  package->nic_list = std::vector<kernelbypass::NicRecord>{nic("0000:01:00.0", "Intel")};
  state.package = std::move(fake);
  zelvo_config.set("dpdk_mode", Value::from_bool(true));
  zelvo_config.set("nics", Value::text_list({"0000:01:00.0"}));
  zelvo_config.set("virtual_interface_polling_core", Value::int_list({5}));
  zelvo_config.set("use_ptp", Value::from_bool(true));
  zelvo_config.set("ptp_domain", Value::from_int(127));

  for (const int status : {0, 2}) {
    StubPrograms stubs;
    stubs.add("qxconfig_apply.py", status);
    out.str("");
    CapturedStdout captured;
    EXPECT_EQ(apply(), status == 0);
    EXPECT_EQ(captured.text(), "");
    std::filesystem::remove(package->saved_file_names.back());
    const std::string closing = status == 0 ? "ZELVO configured successfully\n"
                                            : "ERROR : Failed to apply the QXDPDK configuration - "
                                              "qxconfig_apply.py exited with status 2\n"
                                              "You need to reboot the system to apply the new configuration\n"
                                              "ERROR : Error during ZELVO configuration\n";
    EXPECT_EQ(out.str(), status == 0 ? "You need to reboot the system to apply the new configuration\n" + closing
                                     : closing);
    EXPECT_EQ(written(),
              "<?xml version=\"1.0\" ?>\n"
              "<NorqConfig>\n"
              "   <Core>\n"
              "      <DPDK>\n"
              "         <VirtualInterfacePollingCore>5</VirtualInterfacePollingCore>\n"
              "      </DPDK>\n"
              "      <KernelNetworkMode>DPDK</KernelNetworkMode>\n"
              "   </Core>\n"
              "   <Ptp>\n"
              "      <LockPtpConfiguration>false</LockPtpConfiguration>\n"
              "      <DomainNumber>127</DomainNumber>\n"
              "   </Ptp>\n"
              "   <Logger>\n"
              "      <Debug>StdOutputLog,SysLog</Debug>\n"
              "   </Logger>\n"
              "</NorqConfig>");
  }
  EXPECT_EQ(package->saved.at(0).isolated_cores, (std::vector<Value>{Value::from_int(5)}));
}

}  // namespace
}  // namespace zelvo::apply
