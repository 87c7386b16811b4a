/*
 * Exercises atomic replacement, reading and private temporaries on real files through the Win32
 * API. Several FilesWindows tests write a first version of a target, put an obstacle in the way,
 * such as an attribute or a second open handle, then check the returned status, the bytes on disk
 * and the folder's entries. The PrivateTemporaries tests do without that fixture and read access
 * lists back to see who is let in.
 */
#include "host/files.h"

#include <windows.h>
#include <aclapi.h>

#include <gtest/gtest.h>

#include <sddl.h>

#include <cerrno>
#include <thread>

#include "host/temp_folder_test.h"
#include "host/windows/wide_text.h"
#include "host/windows_test_support.h"

namespace zelvo::host {
namespace {

class FilesWindows : public TempFolderTest {
 protected:
  void TearDown() override {
    // A read-only file would keep its folder from being removed.
    for (const auto& entry : std::filesystem::directory_iterator(folder())) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
  }
  std::filesystem::path file(const wchar_t* name) const { return folder() / name; }
};

TEST_F(FilesWindows, ReplacesAtomicallyAndLeavesNoTemporaryFile) {
  const auto target = file(L"qxconfig.conf");
  ASSERT_TRUE(replace_file_atomically(target, "first\r\n"));
  // The explicit length of 18 keeps the embedded NUL: 8 bytes for the first line, then 4 + 1 + 3 +
  // 2. Built from the literal alone, the string would end after 12 bytes.
  const std::string second("second\r\nwith\0nul\r\n", 18);
  ASSERT_TRUE(replace_file_atomically(target, second));
  const auto read = read_file(target);
  ASSERT_TRUE(read);
  EXPECT_EQ(read.value(), second);
  EXPECT_EQ(entry_names(), std::vector<std::filesystem::path>{L"qxconfig.conf"});
}

TEST_F(FilesWindows, ReadOnlyTargetIsRefusedAndKept) {
  const auto target = file(L"norqconfig.xml");
  ASSERT_TRUE(replace_file_atomically(target, "old"));
  ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
  const auto status = replace_file_atomically(target, "new");
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().code, EACCES);
  EXPECT_EQ(status.error().message, to_utf8(target.wstring()) + ": " + describe_error(EACCES));
  EXPECT_EQ(read_file(target).value(), "old");
  EXPECT_EQ(entry_names(), std::vector<std::filesystem::path>{L"norqconfig.xml"});
}

// Another handle on the file, as a reader holds it: reading shared, and
// writing unless told otherwise, deletion never.
HANDLE hold(const std::filesystem::path& path, DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE) {
  // Yields INVALID_HANDLE_VALUE when the file cannot be opened; otherwise the caller must close
  // the handle, which restricts other openers until then.
  return CreateFileW(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string read_through(HANDLE file) {
  // The rewind makes the read start at byte 0 whatever was read through this handle before. At
  // most 256 bytes come back, and a failed read gives an empty string.
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  char buffer[256];
  DWORD count = 0;
  ReadFile(file, buffer, sizeof buffer, &count, nullptr);
  return std::string(buffer, count);
}

// Lets two calls tell a replaced file from one rewritten in place, by the low half of its index.
// Sharing everything, deletion included, keeps this brief look from blocking a replacement. The
// result is 0 if the file cannot be queried.
DWORD file_index(const std::filesystem::path& path) {
  const HANDLE file = hold(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  BY_HANDLE_FILE_INFORMATION info{};
  GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  return info.nFileIndexLow;
}

TEST_F(FilesWindows, AFileHeldOpenByAReaderIsWrittenInPlace) {
  const auto target = file(L"norqconfig.xml");
  ASSERT_TRUE(replace_file_atomically(target, "old"));
  const HANDLE reader = hold(target);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  const Status written = replace_file_atomically(target, "new contents");
  // The reader sees the new bytes through its own handle: the same file.
  const std::string seen = read_through(reader);
  // Closed before the assertions below, so that a failure does not leave the file held while the
  // folder is cleaned up.
  CloseHandle(reader);
  ASSERT_TRUE(written) << written.error().message;
  EXPECT_EQ(seen, "new contents");
  EXPECT_EQ(read_file(target).value(), "new contents");
  EXPECT_EQ(entry_names(), std::vector<std::filesystem::path>{L"norqconfig.xml"});
}

TEST_F(FilesWindows, AReaderThatLetsGoWithinASecondGetsTheFileReplaced) {
  const auto target = file(L"norqconfig.xml");
  ASSERT_TRUE(replace_file_atomically(target, "old"));
  const DWORD before = file_index(target);
  const HANDLE reader = hold(target);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // The replacement has to outwait the 300 ms for which this handle denies deletion; writing in
  // place sooner would keep the old index.
  std::thread release([reader] {
    Sleep(300);
    CloseHandle(reader);
  });
  const Status written = replace_file_atomically(target, "new");
  // Joined before any assertion can return, because destroying a joinable std::thread ends the
  // process.
  release.join();
  ASSERT_TRUE(written) << written.error().message;
  EXPECT_EQ(read_file(target).value(), "new");
  EXPECT_NE(file_index(target), before) << "a new file, not the old one written over";
  EXPECT_EQ(entry_names(), std::vector<std::filesystem::path>{L"norqconfig.xml"});
}

TEST_F(FilesWindows, AFileHeldWithoutWriteSharingIsReportedInUse) {
  const auto target = file(L"qxconfig.conf");
  ASSERT_TRUE(replace_file_atomically(target, "old"));
  // Without write sharing, writing in place is shut out as well, so the call has to fail and leave
  // the old contents alone.
  const HANDLE reader = hold(target, FILE_SHARE_READ);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  const Status written = replace_file_atomically(target, "new");
  CloseHandle(reader);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().code, EBUSY);
  EXPECT_EQ(written.error().message, to_utf8(target.wstring()) + ": The file is in use by another process");
  EXPECT_EQ(read_file(target).value(), "old");
  EXPECT_EQ(entry_names(), std::vector<std::filesystem::path>{L"qxconfig.conf"});
}

TEST_F(FilesWindows, FolderAsTargetOrMissingFolderFails) {
  const auto as_folder = replace_file_atomically(folder(), "x");
  ASSERT_FALSE(as_folder);
  EXPECT_EQ(as_folder.error().code, EISDIR);

  const auto missing = replace_file_atomically(file(L"no such folder") / L"a.cfg", "x");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, ENOENT);
  EXPECT_TRUE(entry_names().empty());
}

TEST_F(FilesWindows, ReadingAMissingFileIsAnError) {
  const auto read = read_file(file(L"absent.cfg"));
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().code, ENOENT);
  EXPECT_EQ(read.error().message, to_utf8(file(L"absent.cfg").wstring()) + ": " + describe_error(ENOENT));
}

TEST_F(FilesWindows, ReadingAFolderSaysItIsOne) {
  const auto read = read_file(folder());
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().code, EISDIR);
}

std::wstring current_user_sid() {
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  DWORD size = 0;
  // The first call only reports the size needed. The second fills the buffer with a TOKEN_USER
  // whose Sid points into that same buffer, so the buffer must outlive the conversion to text.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::string buffer(size, '\0');
  GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  CloseHandle(token);
  wchar_t* text = nullptr;
  ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text);
  std::wstring sid(text);
  LocalFree(text);
  return sid;
}

// Access is granted to the current user, and to nobody else but the system
// itself (which wine always lists).
void expect_private(const std::filesystem::path& path) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // The returned list points into the descriptor, so only the descriptor is freed, after the last
  // entry has been read.
  ASSERT_EQ(GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                  nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  // A null list would mean full access for everyone, whereas an empty one grants nothing.
  ASSERT_NE(dacl, nullptr);
  const std::wstring user = current_user_sid();
  bool user_has_full_control = false;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&ace)));
    if (ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    wchar_t* text = nullptr;
    // SidStart is the first word of a SID stored inside the entry itself, so its address serves as
    // the SID pointer.
    ConvertSidToStringSidW(&ace->SidStart, &text);
    const std::wstring sid(text);
    LocalFree(text);
    EXPECT_TRUE(sid == user || sid == L"S-1-5-18") << to_utf8(sid) << " may access " << to_utf8(path.wstring());
    // A single entry must carry every bit of FILE_ALL_ACCESS; read access alone leaves the flag
    // false.
    if (sid == user && (ace->Mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS) user_has_full_control = true;
  }
  EXPECT_TRUE(user_has_full_control);
  LocalFree(descriptor);
}

TEST(PrivateTemporaries, FileIsNewEmptyAndPrivate) {
  const auto first = create_private_temp_file("zelvo_test_");
  const auto second = create_private_temp_file("zelvo_test_");
  ASSERT_TRUE(first) << first.error().message;
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_NE(first.value(), second.value());
  EXPECT_EQ(std::filesystem::file_size(first.value()), 0U);
  EXPECT_TRUE(first.value().filename().wstring().starts_with(L"zelvo_test_"));
  expect_private(first.value());
  std::filesystem::remove(first.value());
  std::filesystem::remove(second.value());
}

TEST(PrivateTemporaries, FolderIsPrivateAndRemovedWithItsContents) {
  // Declared outside the block because the TempDir is destroyed at the closing brace, and the path
  // is needed afterwards to see that the folder is gone.
  std::filesystem::path kept;
  {
    auto made = TempDir::create("zelvo_test_");
    ASSERT_TRUE(made) << made.error().message;
    kept = made.value().path();
    EXPECT_TRUE(std::filesystem::is_directory(kept));
    ASSERT_TRUE(replace_file_atomically(kept / L"qxtempconf.conf", "a = 1\r\n"));
    // wine builds the access list of a folder, and of a file that should
    // inherit one, from the unix mode, which lets everyone read them.
    if (!testing::running_under_wine()) {
      expect_private(kept);
      expect_private(kept / L"qxtempconf.conf");
    }
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
}

}  // namespace
}  // namespace zelvo::host
