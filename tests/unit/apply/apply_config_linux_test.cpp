/*
 * Applies one DPDK-mode record twice, with a stub qxconfig_apply.py that exits first with 0 and
 * then with 2, and checks the return value, the console text, standard output and the XML file.
 * The fixture's state owns a fake package that keeps what it was asked to save, so the test can
 * inspect that call afterwards. Both rounds share the fixture's folder, package and output stream.
 */
#include "apply/apply_config.h"

#include <gtest/gtest.h>

#include "apply_fixture.h"
#include "kernelbypass/fake_package.h"
#include "host/stub_programs.h"

namespace zelvo::apply {
namespace {

using config::Value;
using host::testing_support::CapturedStdout;
using host::testing_support::StubPrograms;
using kernelbypass::testing_support::FakePackage;
using kernelbypass::testing_support::nic;
using testing_support::ApplyFixture;

// The Linux hand-over: the loaded package and the settings tool on PATH.
TEST_F(ApplyFixture, DpdkRecordWritesTheFileThenHandsOverToThePackage) {
  auto fake = std::make_unique<FakePackage>();
  // Ownership moves into state below, so this raw pointer is the test's way back to the fake; it
  // is valid only while state.package still holds the object.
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
    // The stream still holds the text of the previous round, which would break the exact
    // comparison below.
    out.str("");
    CapturedStdout captured;
    EXPECT_EQ(apply(), status == 0);
    EXPECT_EQ(captured.text(), "");
    // back() needs at least one entry, so apply() must have got as far as the save before this
    // line runs.
    std::filesystem::remove(package->saved_file_names.back());
    const std::string closing = status == 0 ? "ZELVO configured successfully\n"
                                            : "ERROR : Failed to apply the QXDPDK configuration - "
                                              "qxconfig_apply.py exited with status 2\n"
                                              "You need to reboot the system to apply the new configuration\n"
                                              "ERROR : Error during ZELVO configuration\n";
    // With status 0 the reboot notice comes before the success line; with status 2 it stands
    // between the tool's error and the closing error.
    EXPECT_EQ(out.str(), status == 0 ? "You need to reboot the system to apply the new configuration\n" + closing
                                     : closing);
    // The same text is expected for both statuses: a failing tool does not undo the XML file.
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
  // Polling core 5 of the record goes to two places, the XML above and the package's isolated
  // cores.
  EXPECT_EQ(package->saved.at(0).isolated_cores, (std::vector<Value>{Value::from_int(5)}));
}

}  // namespace
}  // namespace zelvo::apply
