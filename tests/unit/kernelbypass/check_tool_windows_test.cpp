#include "kernelbypass/check_tool.h"

#include <gtest/gtest.h>

#include <sstream>

#include "host/files.h"
#include "host/windows/wide_text.h"
#include "host/windows_test_support.h"

namespace zelvo::kernelbypass {
namespace {

using host::testing::ScopedEnvironment;

// A service folder, with a blank in its path, holding a stand-in for the
// package's check tool whose output and status each test chooses.
class QxcheckTool : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = host::TempDir::create("zelvo_qxcheck_");
    ASSERT_TRUE(made) << made.error().message;
    folder_.emplace(std::move(made.value()));
    service_ = folder_->path() / L"Zelvo Suite" / L"norq";
    std::filesystem::create_directories(service_);
    std::filesystem::copy_file(host::testing::helper_program(L"zelvo_fake_tool"), service_ / L"qxcheck_config.exe");
    start_ = std::filesystem::current_path();
  }
  // Windows refuses to delete a directory that is a process's current one, so the process goes
  // back before folder_ is destroyed.
  void TearDown() override { std::filesystem::current_path(start_); }

  // The bytes travel through a file, so carriage returns and invalid UTF-8 need not survive in an
  // environment variable. The variable stays set until output_ is destroyed with the fixture.
  void tool_prints(const std::string& bytes) {
    ASSERT_TRUE(host::replace_file_atomically(folder_->path() / L"output.bin", bytes));
    output_.emplace(L"ZELVO_FAKE_TOOL_OUTPUT_FILE", (folder_->path() / L"output.bin").wstring());
  }
  bool run() { return run_qxcheck_tool(console_, service_); }

  std::optional<host::TempDir> folder_;
  std::filesystem::path service_;
  std::filesystem::path start_;
  std::optional<ScopedEnvironment> output_;
  console::StringSource input_{""};
  std::ostringstream out_;
  // Holds on to input_ and out_, so it is declared after them; false turns colour off.
  console::Console console_{input_, out_, false};
};

TEST_F(QxcheckTool, SuccessRunsInTheServiceFolderAndShowsNothing) {
  tool_prints("all good\r\n");
  const ScopedEnvironment cwd_file(L"ZELVO_FAKE_TOOL_CWD_FILE", (folder_->path() / L"cwd.txt").wstring());
  EXPECT_TRUE(run());
  EXPECT_EQ(out_.str(), "");
  const auto cwd = host::read_file(folder_->path() / L"cwd.txt");
  ASSERT_TRUE(cwd);
  // equivalent() compares the folders themselves, so another spelling of the same path still
  // passes.
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(host::to_wide(cwd.value())), service_));
  EXPECT_EQ(std::filesystem::current_path(), start_);
}

TEST_F(QxcheckTool, FailureShowsTheToolsOutputAsTextThenTheMessage) {
  tool_prints("NIC 0000:3b:00.0 not bound\r\nhugepages missing\r\n");
  const ScopedEnvironment status(L"ZELVO_FAKE_TOOL_STATUS", L"2");
  EXPECT_FALSE(run());
  // CR LF arrives as LF. The tool's last line already ends in a break, so the second one leaves a
  // blank line before the message.
  EXPECT_EQ(out_.str(),
            "NIC 0000:3b:00.0 not bound\nhugepages missing\n\n"
            "QXDPDK is not correctly configured on your system\n");
  EXPECT_EQ(std::filesystem::current_path(), start_);
}

TEST_F(QxcheckTool, OutputIsDecodedAsUtf8) {
  // C3 A9 is a complete two-byte character and passes unchanged; the lone E9 starts a sequence
  // that never continues, so it becomes U+FFFD, the bytes EF BF BD.
  tool_prints("r\xC3\xA9seau \xE9\n");
  const ScopedEnvironment status(L"ZELVO_FAKE_TOOL_STATUS", L"1");
  EXPECT_FALSE(run());
  EXPECT_EQ(out_.str(), "r\xC3\xA9seau \xEF\xBF\xBD\n\nQXDPDK is not correctly configured on your system\n");
}

TEST_F(QxcheckTool, MissingToolMeansNotInstalled) {
  std::filesystem::remove(service_ / L"qxcheck_config.exe");
  EXPECT_FALSE(run());
  EXPECT_EQ(out_.str(), "QXDPDK is not installed correctly on your system - " +
                            host::to_utf8((service_ / L"qxcheck_config.exe").wstring()) + ": command not found\n");
  EXPECT_EQ(std::filesystem::current_path(), start_);
}

TEST_F(QxcheckTool, MissingServiceFolderMeansNotInstalled) {
  service_ = folder_->path() / L"absent" / L"norq";
  EXPECT_FALSE(run());
  const std::string text = out_.str();
  const std::string start =
      "QXDPDK is not installed correctly on your system - " + host::to_utf8(service_.wstring()) + ": ";
  EXPECT_EQ(text.substr(0, start.size()), start);
  // The reason's wording is left open: beyond the prefix there must be at least one character and
  // the final line break.
  EXPECT_GT(text.size(), start.size() + 1);
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line";
  EXPECT_EQ(std::filesystem::current_path(), start_);
}

}  // namespace
}  // namespace zelvo::kernelbypass
