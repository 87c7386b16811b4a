#include "host/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "host/temp_folder_test.h"

namespace zelvo::host {
namespace {

class ReplaceFileInPieces : public TempFolderTest {
 protected:
  std::filesystem::path target() const { return folder() / "out.xml"; }
};

TEST_F(ReplaceFileInPieces, WritesThePiecesInOrderAndKeepsTheMode) {
  ASSERT_TRUE(replace_file_atomically(target(), "old"));
  ASSERT_EQ(::chmod(target().c_str(), 0640), 0);
  const std::string large(300 * 1024, 'x');
  const Status written = replace_file_atomically_with(target(), [&](const WriteBytes& write) {
    write("first,");
    write("");
    write(large);
    write(",last");
  });
  ASSERT_TRUE(written.ok());
  EXPECT_EQ(read_file(target()).value(), "first," + large + ",last");
  struct stat info {};
  ASSERT_EQ(::stat(target().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640U);
  EXPECT_EQ(entry_names(), std::vector<std::filesystem::path>{"out.xml"});
}

// A write that fails half way (here the file size limit, EFBIG) leaves the
// old file whole and no temporary file; later pieces are not written.
TEST_F(ReplaceFileInPieces, AFailedWriteKeepsTheOldFile) {
  ASSERT_TRUE(replace_file_atomically(target(), "old contents"));
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 100 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  int pieces_offered = 0;
  const Status written = replace_file_atomically_with(target(), [&](const WriteBytes& write) {
    for (int i = 0; i < 4; ++i) {
      write(std::string(64 * 1024, 'y'));
      ++pieces_offered;
    }
  });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous_handler);

  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().message, target().string() + ": File too large");
  EXPECT_EQ(pieces_offered, 4);
  EXPECT_EQ(read_file(target()).value(), "old contents");
  EXPECT_EQ(entry_names(), std::vector<std::filesystem::path>{"out.xml"});
}

}  // namespace
}  // namespace zelvo::host
