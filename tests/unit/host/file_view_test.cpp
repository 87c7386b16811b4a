/*
 * Opens files through FileView and checks that its text is the file's content, that a copy
 * outlives the view it came from, and that its errors equal those of read_file. The fixture makes
 * a new temporary folder for each test and writes the files as raw bytes.
 */
#include "host/file_view.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "host/files.h"

namespace zelvo::host {
namespace {

class FileViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = TempDir::create("zelvo_view_");
    ASSERT_TRUE(made) << made.error().message;
    // The folder comes out of a result that may be an error, so it is held in an optional and
    // filled in here once the check has passed.
    folder_.emplace(std::move(made.value()));
  }
  std::filesystem::path write(const char* name, const std::string& bytes) const {
    const std::filesystem::path path = folder_->path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::optional<TempDir> folder_;
};

// Sizes on both sides of the size from which a file is mapped, the empty
// file and one that does not end on a page boundary included.
TEST_F(FileViewTest, GivesTheWholeContentOfSmallAndLargeFiles) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{5}, std::size_t{300'001}, std::size_t{2'000'000}}) {
    std::string bytes(size, '\0');
    // The pattern repeats after 23 bytes, which does not divide a page size such as 4096, so
    // content shifted by a page would not compare equal.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 23);
    // The same file is written again for each size. The view of the turn before is gone by then,
    // so no mapping is open on a file while it is cut short.
    const auto view = FileView::open(write("content.xml", bytes));
    ASSERT_TRUE(view) << view.error().message;
    EXPECT_EQ(view.value().text(), bytes) << size;
  }
}

TEST_F(FileViewTest, ACopyKeepsTheBytesAfterTheOriginalIsGone) {
  const std::string bytes(400'000, 'x');
  std::optional<FileView> original;
  {
    auto view = FileView::open(write("large.xml", bytes));
    ASSERT_TRUE(view) << view.error().message;
    original.emplace(view.value());
  }
  const FileView copy = *original;
  // Both the opened view and its first copy are gone here, so the last copy has to keep the bytes
  // alive by itself.
  original.reset();
  EXPECT_EQ(copy.text(), bytes);
}

TEST_F(FileViewTest, ErrorsAreThoseOfReadFile) {
  // The second path is the folder itself: it exists, but it cannot be read as a file.
  for (const std::filesystem::path& path : {folder_->path() / "absent.xml", folder_->path()}) {
    const auto view = FileView::open(path);
    const auto read = read_file(path);
    ASSERT_FALSE(view.ok());
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(view.error().message, read.error().message);
    EXPECT_EQ(view.error().code, read.error().code);
  }
}

}  // namespace
}  // namespace zelvo::host
