/*
 * Runs the reading and writing of configuration files against a real disk and compares the exact
 * console output. Each test works in a fresh temporary directory that the fixture makes the
 * current one, so files are named by short relative paths and the messages are predictable. A call
 * reports through its return value and through console_, whose text collects in output_; a test
 * that makes several calls empties output_ between them. The cases go from a round trip through
 * unusual names to refused reads and writes.
 */
#include "config/config_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <vector>

#include "console/byte_source.h"
#include "host/files.h"

namespace zelvo::config {
namespace {

namespace fs = std::filesystem;

// The current directory belongs to the whole process, so tests of this fixture cannot run side by
// side in threads of one process.
class ConfigFileTest : public testing::Test {
 protected:
  void SetUp() override {
    auto dir = host::TempDir::create("zelvo-config-test-");
    ASSERT_TRUE(dir);
    dir_.emplace(std::move(dir.value()));
    previous_ = fs::current_path();
    fs::current_path(dir_->path());
  }
  // Runs before the members are destroyed, so the process has already left the temporary directory
  // when dir_ goes.
  void TearDown() override { fs::current_path(previous_); }

  // Binary mode keeps line endings as given, and the temporary stream closes at the end of the
  // statement, so the bytes are on disk before the next call reads them.
  void write(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }
  // An unreadable file gives a marker text, so a comparison fails with a visible reason.
  static std::string contents(const std::string& name) {
    auto bytes = host::read_file(name);
    return bytes ? bytes.value() : "(unreadable)";
  }

  console::StringSource input_{""};
  std::ostringstream output_;
  // Built from input_ and output_, which therefore have to be declared before it.
  console::Console console_{input_, output_, false};
  std::optional<host::TempDir> dir_;
  fs::path previous_;
};

TEST_F(ConfigFileTest, WrittenRecordReadsBack) {
  ConfigDict config;
  // Three kinds of value, a boolean, a list of integers and a text, because the comparison after
  // reading also shows whether each came back as what it was.
  config[kZelvoSection].set("dpdk_mode", Value::from_bool(false));
  config[kZelvoSection].set("forbidden_cores", Value::int_list({0, 5}));
  config[kZelvoSection].set("ptp_nic", Value::from_text("eth0"));
  // On POSIX systems "sub/.." resolves only if sub exists. The message is expected to show the
  // absolute path with these detours removed.
  fs::create_directory("sub");
  ASSERT_TRUE(write_config_file(console_, "./sub/../saved.cfg", config));
  EXPECT_EQ(output_.str(), "Config saved to " + (dir_->path() / "saved.cfg").string() + "\n");
  output_.str("");
  EXPECT_EQ(read_config_file(console_, "saved.cfg"), config);
  EXPECT_EQ(output_.str(), "");
}

// In C++20 a u8 literal is made of char8_t and does not convert to std::string, so the bytes are
// copied one by one, unchanged.
std::string bytes_of(std::u8string_view text) { return std::string(text.begin(), text.end()); }

// Folder and file names outside ASCII (and outside any ANSI code page) must
// reach the disk as written and come back in the messages unchanged.
TEST_F(ConfigFileTest, NonAsciiPathsAreWrittenReadAndNamed) {
  const std::u8string folder = u8"réseau-网络";
  const std::u8string file = u8"zelvo-é中.cfg";
  // A path made from char8_t is taken as UTF-8 on every platform, whereas plain char would go
  // through the native narrow encoding on Windows.
  fs::create_directory(fs::path(folder));
  const std::string relative = bytes_of(folder) + "/" + bytes_of(file);
  ConfigDict config;
  config[kZelvoSection].set("ptp_nic", Value::from_text("é中"));

  ASSERT_TRUE(write_config_file(console_, relative, config));
  const fs::path on_disk = dir_->path() / fs::path(folder) / fs::path(file);
  EXPECT_EQ(output_.str(), "Config saved to " + bytes_of(on_disk.u8string()) + "\n");
  EXPECT_TRUE(fs::is_regular_file(on_disk));
  // Exactly one entry: neither a helper file nor a second file under a garbled name may be left in
  // the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(folder)), fs::directory_iterator()), 1);
  output_.str("");
  EXPECT_EQ(read_config_file(console_, relative), config);
  EXPECT_EQ(output_.str(), "");
}

TEST_F(ConfigFileTest, MissingNonAsciiFileIsNamedInUtf8) {
  const std::string name = bytes_of(u8"naïve-中.cfg");
  EXPECT_FALSE(read_config_file(console_, name));
  EXPECT_EQ(output_.str(), "ERROR : Config file '" + name + "' not found.\n");
}

TEST_F(ConfigFileTest, MissingFileIsReported) {
  EXPECT_FALSE(read_config_file(console_, "absent.cfg"));
  EXPECT_EQ(output_.str(), "ERROR : Config file 'absent.cfg' not found.\n");
}

TEST_F(ConfigFileTest, DirectoryCannotBeRead) {
  fs::create_directory("folder.cfg");
  EXPECT_FALSE(read_config_file(console_, "folder.cfg"));
  EXPECT_EQ(output_.str(), "ERROR : Reading config file 'folder.cfg': Is a directory\n");
}

TEST_F(ConfigFileTest, AFilePastTheLimitIsOneErrorLine) {
  // A sparse file is refused by its size, a device that never ends by what
  // was read: neither is held in memory whole.
  {
    std::ofstream("huge.cfg", std::ios::binary) << "[s]\n";
  }
  // One byte past the limit is the smallest size that must be refused; the added range reads as
  // zeros.
  fs::resize_file("huge.cfg", kConfigFileByteLimit + 1);
  std::vector<std::string> names{"huge.cfg"};
  // Added only where the device exists, so the test still runs on systems without it.
  if (fs::is_character_file("/dev/zero")) names.emplace_back("/dev/zero");
  for (const std::string& name : names) {
    output_.str("");
    EXPECT_FALSE(read_config_file(console_, name));
    EXPECT_EQ(output_.str(), "ERROR : Reading config file '" + name + "': larger than the limit of 64 MiB\n");
  }
}

TEST_F(ConfigFileTest, InvalidUtf8IsReportedWithItsLine) {
  write("latin1.cfg", "[s]\r\na = caf\xe9\n");
  EXPECT_FALSE(read_config_file(console_, "latin1.cfg"));
  EXPECT_EQ(output_.str(), "ERROR : Reading config file 'latin1.cfg': invalid UTF-8 byte 0xe9 on line 2\n");
}

TEST_F(ConfigFileTest, MalformedFileIsReportedOnce) {
  // The last line has no line feed, so the quoted line in the message ends without \n.
  write("x.cfg", "[s]\na = 1\ngarbage");
  EXPECT_FALSE(read_config_file(console_, "x.cfg"));
  EXPECT_EQ(output_.str(),
            "ERROR : Parsing config file 'x.cfg': Source contains parsing errors: 'x.cfg'\n\t[line  3]: 'garbage'\n");
}

// A value of none has no text form to write. The refusal names key and section, and the old bytes
// must still be there afterwards.
TEST_F(ConfigFileTest, RefusedValueLeavesOldFileAlone) {
  write("keep.cfg", "old");
  ConfigDict config;
  config[kZelvoSection].set("ptp_nic", Value::none());
  EXPECT_FALSE(write_config_file(console_, "keep.cfg", config));
  EXPECT_EQ(output_.str(), "ERROR : Writing config file 'keep.cfg': the value of key 'ptp_nic' in section "
                           "'zelvo_config' has no value (None)\n");
  EXPECT_EQ(contents("keep.cfg"), "old");
}

TEST_F(ConfigFileTest, FailedWriteNamesTheReason) {
  ConfigDict config;
  config["s"].set("a", Value::from_int(1));
  EXPECT_FALSE(write_config_file(console_, "no/such/dir/x.cfg", config));
  EXPECT_EQ(output_.str(), "ERROR : Writing config file 'no/such/dir/x.cfg': No such file or directory\n");
  output_.str("");
  fs::create_directory("taken");
  EXPECT_FALSE(write_config_file(console_, "taken", config));
  EXPECT_EQ(output_.str(), "ERROR : Writing config file 'taken': Is a directory\n");
}

TEST_F(ConfigFileTest, ReadOnlyFileIsPermissionDenied) {
  write("ro.cfg", "old");
  fs::permissions("ro.cfg", fs::perms::owner_read);
  // Root may write despite the permissions, and then there is nothing to test. Opening in append
  // mode does not truncate, so this probe leaves "old" in place for the last check.
  if (std::ofstream("ro.cfg", std::ios::app)) GTEST_SKIP() << "this user may write a read-only file (root)";
  ConfigDict config;
  config["s"].set("a", Value::from_int(1));
  EXPECT_FALSE(write_config_file(console_, "ro.cfg", config));
  EXPECT_EQ(output_.str(), "ERROR : Permission denied to write to file 'ro.cfg'.\n");
  EXPECT_EQ(contents("ro.cfg"), "old");
}

}  // namespace
}  // namespace zelvo::config
