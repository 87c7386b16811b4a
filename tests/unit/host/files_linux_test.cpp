/*
 * Reads and replaces real files in a temporary folder and checks what is left at the path
 * afterwards: contents, mode, owner, inode and the names beside it. The first groups cover reads
 * with a bound, contents written in pieces, and paths that are links, FIFOs, devices or
 * directories. The ReplaceUnderFaults tests make chosen system calls fail or kill the writer, to
 * reach each fallback in turn: unnamed temporary file, named temporary file, writing in place.
 * Some tests need root or a certain file system and skip themselves without it.
 */
#include "host/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/xattr.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <map>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/syscall_faults_linux.h"
#include "host/temp_folder_test.h"

namespace zelvo::host {
namespace {

class ReadFileBound : public TempFolderTest {};

TEST_F(ReadFileBound, StopsOneBytePastTheBoundWhateverIsAtThePath) {
  const std::string exact(70000, 'x');  // more than one read of 65,536 bytes
  ASSERT_TRUE(replace_file_atomically(folder() / "exact", exact));
  // The bound is inclusive: 70,000 bytes pass with a bound of 70,000 and are refused with 69,999.
  EXPECT_EQ(read_file(folder() / "exact", exact.size()).value(), exact);
  const Result<std::string> over = read_file(folder() / "exact", exact.size() - 1);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().code, EFBIG);

  // A device that never ends, and a FIFO whose writer stays below the bound.
  const Result<std::string> zeros = read_file("/dev/zero", 100000);
  // The size of a device says nothing about how much it gives, so the bound has to be checked
  // while reading.
  ASSERT_FALSE(zeros.ok());
  EXPECT_EQ(zeros.error().code, EFBIG);
  const std::filesystem::path fifo = folder() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for writing waits until someone opens it for reading, so the writer needs a
  // thread of its own; in one thread the test would hang.
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    const std::string text(100000, 'y');
    // A pipe may take less than it is offered, so the loop goes on from the bytes already written.
    for (std::size_t at = 0; at < text.size();) {
      const ssize_t count = ::write(fd, text.data() + at, text.size() - at);
      if (count <= 0) break;
      at += static_cast<std::size_t>(count);
    }
    ::close(fd);
  });
  const Result<std::string> piped = read_file(fifo, 100000);
  // The join comes before the assertions: a failed ASSERT returns from the test, and destroying a
  // thread that was not joined ends the whole program.
  writer.join();
  ASSERT_TRUE(piped.ok()) << piped.error().message;
  EXPECT_EQ(piped.value(), std::string(100000, 'y'));
}

class ReplaceFileInPieces : public TempFolderTest {
 protected:
  std::filesystem::path target() const { return folder() / "out.xml"; }
};

TEST_F(ReplaceFileInPieces, WritesThePiecesInOrderAndKeepsTheMode) {
  ASSERT_TRUE(replace_file_atomically(target(), "old"));
  // 0640 is set explicitly so that the check below does not depend on the mode a new file gets by
  // default.
  ASSERT_EQ(::chmod(target().c_str(), 0640), 0);
  const std::string large(300 * 1024, 'x');
  const Status written = replace_file_atomically_with(target(), [&](const WriteBytes& write) {
    write("first,");
    // An empty piece must neither end the file nor count as an error.
    write("");
    write(large);
    write(",last");
  });
  ASSERT_TRUE(written.ok());
  EXPECT_EQ(read_file(target()).value(), "first," + large + ",last");
  struct stat info {};
  ASSERT_EQ(::stat(target().c_str(), &info), 0);
  // The mask removes the file type and leaves the permission bits with set-user-id, set-group-id
  // and sticky.
  EXPECT_EQ(info.st_mode & 07777, 0640U);
  EXPECT_EQ(entry_names(), std::vector<std::filesystem::path>{"out.xml"});
}

// A write that fails half way (here the file size limit, EFBIG) leaves the
// old file whole and no temporary file; later pieces are not written.
TEST_F(ReplaceFileInPieces, AFailedWriteKeepsTheOldFile) {
  ASSERT_TRUE(replace_file_atomically(target(), "old contents"));
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going over the size limit raises SIGXFSZ, which by default kills the process. Ignored, it lets
  // the write return EFBIG instead.
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  // The soft limit alone is lowered; it can be raised again without privileges as long as the hard
  // limit stays.
  limited.rlim_cur = 100 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  int pieces_offered = 0;
  const Status written = replace_file_atomically_with(target(), [&](const WriteBytes& write) {
    for (int i = 0; i < 4; ++i) {
      // With a limit of 100 KiB the second piece of 64 KiB is the one that crosses it.
      write(std::string(64 * 1024, 'y'));
      ++pieces_offered;
    }
  });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  // The limit and the handler apply to the whole process, so they are put back before the first
  // assertion that could leave the test.
  std::signal(SIGXFSZ, previous_handler);

  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().message, target().string() + ": File too large");
  // The callback is not told of the failure and runs to its end; the error shows in the returned
  // status.
  EXPECT_EQ(pieces_offered, 4);
  EXPECT_EQ(read_file(target()).value(), "old contents");
  EXPECT_EQ(entry_names(), std::vector<std::filesystem::path>{"out.xml"});
}

// --- what is at the path -----------------------------------------------------

class ReplaceWhatIsThere : public TempFolderTest {
 protected:
  std::filesystem::path path(const char* name) const { return folder() / name; }
  static struct stat status_of(const std::filesystem::path& path) {
    struct stat info {};
    // lstat looks at a link itself and not at its target, so a link swapped for a plain file would
    // be noticed.
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
  }
  std::vector<std::filesystem::path> names_in(const std::filesystem::path& sub) const {
    std::vector<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder() / sub)) names.push_back(entry.path().filename());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(ReplaceWhatIsThere, TheTemporaryFileHasNoNameWhileItIsWritten) {
  ASSERT_TRUE(replace_file_atomically(path("out.xml"), "old"));
  std::vector<std::filesystem::path> seen;
  ASSERT_TRUE(replace_file_atomically_with(path("out.xml"), [&](const WriteBytes& write) {
    write("new");
    // The folder is listed from inside the callback, after a piece was handed over and before the
    // replacement is finished; a named temporary file would show up here.
    seen = entry_names();
  }));
  EXPECT_EQ(seen, std::vector<std::filesystem::path>{"out.xml"});
  EXPECT_EQ(read_file(path("out.xml")).value(), "new");
}

TEST_F(ReplaceWhatIsThere, AChainOfLinksLeadsToTheFileThatIsReplaced) {
  std::filesystem::create_directory(folder() / "real");
  ASSERT_TRUE(replace_file_atomically(folder() / "real" / "out.xml", "old"));
  ASSERT_EQ(::chmod((folder() / "real" / "out.xml").c_str(), 0640), 0);
  // The chain is out.xml to next to real/out.xml, with one relative and one absolute link, so both
  // ways of resolving a target are used.
  std::filesystem::create_symlink("next", path("out.xml"));
  std::filesystem::create_symlink(folder() / "real" / "out.xml", path("next"));

  ASSERT_TRUE(replace_file_atomically(path("out.xml"), "new"));
  // Both links have to stay links. A rename onto the path as given would put a plain file in place
  // of the first one and leave the real file old.
  EXPECT_EQ(std::filesystem::read_symlink(path("out.xml")), "next");
  EXPECT_EQ(std::filesystem::read_symlink(path("next")), folder() / "real" / "out.xml");
  EXPECT_EQ(read_file(folder() / "real" / "out.xml").value(), "new");
  EXPECT_EQ(status_of(folder() / "real" / "out.xml").st_mode & 07777, 0640U);
  EXPECT_EQ(names_in("real"), std::vector<std::filesystem::path>{"out.xml"});
  EXPECT_EQ(entry_names(), (std::vector<std::filesystem::path>{"next", "out.xml", "real"}));
}

TEST_F(ReplaceWhatIsThere, ADanglingLinkGetsItsTargetCreated) {
  std::filesystem::create_directory(folder() / "real");
  // A relative target counts from the folder of the link, not from the current folder of the
  // process.
  std::filesystem::create_symlink("real/new.cfg", path("saved.cfg"));
  ASSERT_TRUE(replace_file_atomically(path("saved.cfg"), "new"));
  EXPECT_TRUE(std::filesystem::is_symlink(path("saved.cfg")));
  EXPECT_EQ(read_file(folder() / "real" / "new.cfg").value(), "new");
  EXPECT_EQ(names_in("real"), std::vector<std::filesystem::path>{"new.cfg"});
}

TEST_F(ReplaceWhatIsThere, ALinkLoopOrALinkIntoAMissingFolderFails) {
  std::filesystem::create_symlink("b", path("a"));
  std::filesystem::create_symlink("a", path("b"));
  const Status loop = replace_file_atomically(path("a"), "new");
  ASSERT_FALSE(loop.ok());
  // The two links point at each other, so following them has no end and the lookup has to give up
  // with an error.
  EXPECT_EQ(loop.error().code, ELOOP);
  std::filesystem::create_symlink("absent/x.cfg", path("c"));
  const Status missing = replace_file_atomically(path("c"), "new");
  ASSERT_FALSE(missing.ok());
  // The message names the path the caller gave, not the link's target that could not be created.
  EXPECT_EQ(missing.error().message, path("c").string() + ": No such file or directory");
  EXPECT_EQ(entry_names(), (std::vector<std::filesystem::path>{"a", "b", "c"}));
}

TEST_F(ReplaceWhatIsThere, AFifoIsWrittenInPlaceForItsReader) {
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  std::string received;
  // The reader is there before the write: a FIFO nobody reads is an error.
  const int fd = ::open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::thread reader([&] {
    char buffer[4096];
    // poll tells of a writer's end only once a writer has come.
    for (pollfd ready{fd, POLLIN, 0}; ::poll(&ready, 1, -1) > 0;) {
      const ssize_t count = ::read(fd, buffer, sizeof buffer);
      // A count of 0 means that the writer has closed its end. A negative count is passed over and
      // poll is asked again.
      if (count == 0) break;
      if (count > 0) received.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
  });
  // The writer cannot finish until the reader has drained part of this, so a full pipe has to be
  // waited out and not taken for an error.
  const std::string large(200 * 1024, 'p');  // more than a pipe holds
  const Status written = replace_file_atomically(path("pipe"), large);
  reader.join();
  ASSERT_TRUE(written.ok()) << written.error().message;
  EXPECT_EQ(received, large);
  EXPECT_TRUE(S_ISFIFO(status_of(path("pipe")).st_mode));
  EXPECT_EQ(entry_names(), std::vector<std::filesystem::path>{"pipe"});
}

TEST_F(ReplaceWhatIsThere, ACharacterDeviceStaysADevice) {
  if (::mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "mknod needs CAP_MKNOD";
  std::filesystem::create_symlink("null", path("out.xml"));
  ASSERT_TRUE(replace_file_atomically(path("out.xml"), "new"));
  const struct stat info = status_of(path("null"));
  // A rename would have put a plain file in place of the device; the data has to go into the
  // device that is there.
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_EQ(info.st_rdev, makedev(1, 3));
  EXPECT_EQ(entry_names(), (std::vector<std::filesystem::path>{"null", "out.xml"}));
}

// The path gets the new file whole; another name of the old file, as a
// snapshot made with hard links, keeps the old bytes.
TEST_F(ReplaceWhatIsThere, AHardLinkedFileIsReplacedForThisNameOnly) {
  ASSERT_TRUE(replace_file_atomically(path("out.xml"), "old"));
  std::filesystem::create_hard_link(path("out.xml"), path("snapshot.xml"));
  ASSERT_TRUE(replace_file_atomically(path("out.xml"), "new"));
  EXPECT_EQ(read_file(path("out.xml")).value(), "new");
  EXPECT_EQ(read_file(path("snapshot.xml")).value(), "old");
  // The path now has an inode of its own, hence one name. Writing into the old inode would have
  // changed the snapshot as well.
  EXPECT_EQ(status_of(path("out.xml")).st_nlink, 1U);
  EXPECT_EQ(entry_names(), (std::vector<std::filesystem::path>{"out.xml", "snapshot.xml"}));
}

TEST_F(ReplaceWhatIsThere, TheOwnerIsKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  ASSERT_TRUE(replace_file_atomically(path("out.xml"), "old"));
  // Neither id is root's, so a new file that simply kept the ids of the process that made it would
  // fail the check.
  ASSERT_EQ(::chown(path("out.xml").c_str(), 4321, 8765), 0);
  ASSERT_EQ(::chmod(path("out.xml").c_str(), 02640), 0);  // set-group-id survives the change of owner
  ASSERT_TRUE(replace_file_atomically(path("out.xml"), "new"));
  const struct stat info = status_of(path("out.xml"));
  EXPECT_EQ(info.st_uid, 4321U);
  EXPECT_EQ(info.st_gid, 8765U);
  EXPECT_EQ(info.st_mode & 07777, 02640U);
}

TEST_F(ReplaceWhatIsThere, ANameWithANulByteIsRefusedNotCut) {
  // The length is given because a plain literal would end at the NUL byte. System calls also stop
  // there, so without a check the file "ab" would be written; the empty folder shows that it was
  // not.
  const Status written = replace_file_atomically(folder() / std::string("ab\0cd", 5), "new");
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().code, EINVAL);
  EXPECT_TRUE(entry_names().empty());
}

TEST_F(ReplaceWhatIsThere, ADirectoryIsRefused) {
  std::filesystem::create_directory(path("out.xml"));
  const Status written = replace_file_atomically(path("out.xml"), "new");
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().code, EISDIR);
  EXPECT_TRUE(std::filesystem::is_directory(path("out.xml")));
}

// --- when a step of the replacement is refused ---------------------------------------

using syscall_faults::rename_fails;
using syscall_faults::run_with_faults;
using syscall_faults::SyscallFault;

// What a write under the faults answers: "ok" or its error message.
std::string outcome(const std::filesystem::path& target, const std::string& contents) {
  // The result becomes a string because that is what run_with_faults hands back from the child
  // process it runs this in.
  const Status written = replace_file_atomically(target, contents);
  return written.ok() ? "ok" : written.error().message;
}

// O_TMPFILE contains the bit of O_DIRECTORY. It is taken out so that the remaining bit marks
// unnamed files alone and opening a folder does not count as one.
constexpr unsigned kTmpFile = O_TMPFILE & ~O_DIRECTORY;
// These two flags together ask for a new name that must not exist yet, which is how a named
// temporary file is opened.
constexpr unsigned kCreateNew = O_CREAT | O_EXCL;

// The 2 is the position of the flags among the arguments of openat, counted from 0; the fault
// applies to opens with the given flags and leaves other opens alone.
SyscallFault unnamed_temp_fails(int error) { return {SYS_openat, error, kTmpFile, 2}; }
SyscallFault named_temp_fails(int error) { return {SYS_openat, error, kCreateNew, 2}; }

class ReplaceUnderFaults : public ReplaceWhatIsThere {
 protected:
  void SetUp() override {
    // The base class sets up the folder first. A skip in SetUp keeps the test body from running.
    ReplaceWhatIsThere::SetUp();
    if (syscall_faults::kAuditArch == 0) GTEST_SKIP() << "no seccomp filter for this architecture";
  }
  // A different inode after a write means that the file was replaced, the same inode that it was
  // written in place. Contents alone cannot tell the two apart.
  ino_t inode() const { return status_of(path("out.xml")).st_ino; }
};

TEST_F(ReplaceUnderFaults, WithoutUnnamedFilesANamedTemporaryFileIsUsed) {
  // File systems and kernels without unnamed files refuse the flag with different errors, and each
  // of these has to lead to the named file and not to a failure.
  for (const int error : {EOPNOTSUPP, EISDIR, EINVAL}) {
    ASSERT_TRUE(replace_file_atomically(path("out.xml"), "old"));
    const ino_t before = inode();
    EXPECT_EQ(run_with_faults({unnamed_temp_fails(error)}, [&] { return outcome(path("out.xml"), "new"); }), "ok")
        << error;
    EXPECT_EQ(read_file(path("out.xml")).value(), "new") << error;
    EXPECT_NE(inode(), before) << "replaced, not written in place";
    EXPECT_EQ(entry_names(), std::vector<std::filesystem::path>{"out.xml"}) << error;
  }
}

TEST_F(ReplaceUnderFaults, WhenTheUnnamedFileCannotBeLinkedANamedCopyIsUsed) {
  ASSERT_TRUE(replace_file_atomically(path("out.xml"), "old"));
  const ino_t before = inode();
  // linkat is the call that gives an unnamed file its name. When it fails the contents have been
  // written but cannot be reached by a path, so they have to come out through a named file after
  // all.
  EXPECT_EQ(run_with_faults({{SYS_linkat, ENOENT}}, [&] { return outcome(path("out.xml"), "new"); }), "ok");
  EXPECT_EQ(read_file(path("out.xml")).value(), "new");
  EXPECT_NE(inode(), before);
  EXPECT_EQ(entry_names(), std::vector<std::filesystem::path>{"out.xml"});
}

TEST_F(ReplaceUnderFaults, AFolderThatRefusesNewFilesGetsTheFileWrittenInPlace) {
  ASSERT_TRUE(replace_file_atomically(path("out.xml"), "old contents"));
  // Taken once before the loop, because none of the three rounds may change the inode.
  const ino_t before = inode();
  for (const int error : {EACCES, EPERM, EROFS}) {
    // The text differs from round to round, so contents left over from the round before would not
    // pass.
    const std::string contents = "new " + std::to_string(error);
    // Both ways of making a temporary file have to fail; with one of them left, the file would be
    // replaced and not written in place.
    EXPECT_EQ(run_with_faults({unnamed_temp_fails(error), named_temp_fails(error)},
                              [&] { return outcome(path("out.xml"), contents); }),
              "ok");
    EXPECT_EQ(read_file(path("out.xml")).value(), contents);
    EXPECT_EQ(inode(), before) << "written in place";
  }
  // Without a file to open there is nothing to write in place.
  EXPECT_EQ(run_with_faults({unnamed_temp_fails(EACCES), named_temp_fails(EACCES)},
                            [&] { return outcome(path("new.cfg"), "new"); }),
            path("new.cfg").string() + ": Permission denied");
  EXPECT_EQ(entry_names(), std::vector<std::filesystem::path>{"out.xml"});
}

TEST_F(ReplaceUnderFaults, ARenameThatCannotReplaceTheFileFallsBackToWritingInPlace) {
  for (const int error : {EBUSY, EXDEV}) {
    ASSERT_TRUE(replace_file_atomically(path("out.xml"), "old"));
    // Taken anew in each round, since the line above, which runs without faults, may give the file
    // a new inode.
    const ino_t before = inode();
    // The letter depends on the error, 'q' for 16 and 's' for 18 on Linux, so each round writes
    // something new.
    const std::string large(300 * 1024, static_cast<char>('a' + error % 26));
    EXPECT_EQ(run_with_faults(rename_fails(error), [&] { return outcome(path("out.xml"), large); }), "ok");
    EXPECT_EQ(read_file(path("out.xml")).value(), large);
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(entry_names(), std::vector<std::filesystem::path>{"out.xml"}) << "no temporary file left";
  }
}

TEST_F(ReplaceUnderFaults, AnyOtherRenameFailureKeepsTheOldFile) {
  ASSERT_TRUE(replace_file_atomically(path("out.xml"), "old"));
  // An I/O error is not a reason to try another way: writing in place after it could destroy the
  // old contents, which are still whole at this point.
  EXPECT_EQ(run_with_faults(rename_fails(EIO), [&] { return outcome(path("out.xml"), "new"); }),
            path("out.xml").string() + ": Input/output error");
  EXPECT_EQ(read_file(path("out.xml")).value(), "old");
  EXPECT_EQ(entry_names(), std::vector<std::filesystem::path>{"out.xml"});
}

// --- in place, when the rename cannot replace the file ------------------------------

using syscall_faults::killed_at;

// The in-place write opens the existing file with this flag, which is what the fault below looks
// for.
constexpr unsigned kWriteOnly = O_WRONLY;
// The open of the existing file for writing in place.
SyscallFault killed_at_open_for_writing() { return {SYS_openat, 0, kWriteOnly, 2, true}; }

// Takes the list by value and returns the longer copy, so calls can be nested to put several
// faults into one run.
std::vector<SyscallFault> with(std::vector<SyscallFault> faults, const SyscallFault& more) {
  faults.push_back(more);
  return faults;
}

TEST_F(ReplaceUnderFaults, AKillWhenTheInPlaceWriteStartsLeavesNoFileBehind) {
  ASSERT_TRUE(replace_file_atomically(path("out.xml"), "old"));
  const std::string large(300 * 1024, 'n');
  // The three kills follow the order of the in-place write: opening the file, reserving its size,
  // writing its first bytes. The process dies at the call, before it takes effect, so the old
  // contents must still be whole each time.
  for (const SyscallFault& kill : {killed_at_open_for_writing(), killed_at(SYS_fallocate), killed_at(SYS_pwrite64)}) {
    // A killed process cannot clean up after itself. A named temporary file therefore has to be
    // gone before the in-place write starts, or it would stay in the folder. The text is what
    // run_with_faults answers when its child dies.
    EXPECT_EQ(run_with_faults(with(rename_fails(EBUSY), kill), [&] { return outcome(path("out.xml"), large); }),
              "the child process failed");
    EXPECT_EQ(read_file(path("out.xml")).value(), "old") << kill.number;
    EXPECT_EQ(entry_names(), std::vector<std::filesystem::path>{"out.xml"}) << kill.number;
  }
}

// The new size is reserved before a byte of the old file changes: a full
// file system or the file size limit leaves the old file whole.
TEST_F(ReplaceUnderFaults, AFullDiskLeavesTheFileWrittenInPlaceWhole) {
  const std::string old_contents(10 * 1024, 'o');
  ASSERT_TRUE(replace_file_atomically(path("out.xml"), old_contents));
  const std::string large(300 * 1024, 'n');
  // ENOSPC ends the attempt, whereas the EOPNOTSUPP of the next test leads to another way of
  // writing.
  EXPECT_EQ(run_with_faults(with(rename_fails(EBUSY), {SYS_fallocate, ENOSPC}),
                            [&] { return outcome(path("out.xml"), large); }),
            path("out.xml").string() + ": No space left on device");
  EXPECT_EQ(run_with_faults(rename_fails(EBUSY),
                            [&] {
                              // Signal handling and limit are changed inside the child and end
                              // with it, so nothing is put back. Ignoring the signal turns the
                              // kill into an EFBIG error.
                              std::signal(SIGXFSZ, SIG_IGN);
                              // The two values are the soft and the hard limit; at 100 KiB the 300
                              // KiB of new contents do not fit.
                              const rlimit limited{100 * 1024, 100 * 1024};
                              ::setrlimit(RLIMIT_FSIZE, &limited);
                              return outcome(path("out.xml"), large);
                            }),
            path("out.xml").string() + ": File too large");
  EXPECT_EQ(read_file(path("out.xml")).value(), old_contents);
  EXPECT_EQ(entry_names(), std::vector<std::filesystem::path>{"out.xml"});
}

// Where the file system cannot allocate ahead, the new tail is written
// first; the bytes end up the same, longer or shorter than before.
TEST_F(ReplaceUnderFaults, WithoutAllocationAheadTheTailIsWrittenFirst) {
  const std::string long_text(200 * 1024, 'l');
  const std::string short_text = "short";
  // One case grows the file and one shrinks it, which also has to cut off the old end. The order
  // matters: the last round leaves "short" in the file, and the check after the loop counts on
  // that.
  const std::pair<std::string, std::string> cases[] = {{short_text, long_text}, {long_text, short_text}};
  for (const auto& [before, after_text] : cases) {
    const std::string& after = after_text;  // clang 14 lambdas cannot capture a structured binding
    ASSERT_TRUE(replace_file_atomically(path("out.xml"), before));
    const ino_t inode_before = inode();
    EXPECT_EQ(run_with_faults(with(rename_fails(EBUSY), {SYS_fallocate, EOPNOTSUPP}),
                              [&] { return outcome(path("out.xml"), after); }),
              "ok");
    EXPECT_EQ(read_file(path("out.xml")).value(), after);
    EXPECT_EQ(inode(), inode_before);
  }
  // Here writing the tail fails too. The new text is longer than the old one, so its tail lies
  // past the old end, and the old bytes must come through unchanged and at their old length.
  EXPECT_EQ(run_with_faults(with(with(rename_fails(EBUSY), {SYS_fallocate, EOPNOTSUPP}), {SYS_pwrite64, ENOSPC}),
                            [&] { return outcome(path("out.xml"), long_text + "x"); }),
            path("out.xml").string() + ": No space left on device");
  EXPECT_EQ(read_file(path("out.xml")).value(), short_text);
  EXPECT_EQ(entry_names(), std::vector<std::filesystem::path>{"out.xml"});
}

// --- what the old file had, and names as long as the system allows ----------------

std::map<std::string, std::string> attributes_of(const std::filesystem::path& file) {
  std::map<std::string, std::string> found;
  char names[4096];
  // This is -1 on failure; the loop below then does not run and the map stays empty.
  const ssize_t size = ::listxattr(file.c_str(), names, sizeof names);
  // The names stand one after another, each closed by a NUL byte, so a step is the length of the
  // name plus one: after "user.origin" with 11 characters the next name starts 12 bytes further
  // on.
  for (ssize_t start = 0; start < size; start += static_cast<ssize_t>(std::strlen(names + start)) + 1) {
    char value[4096];
    const ssize_t length = ::getxattr(file.c_str(), names + start, value, sizeof value);
    // A value that cannot be read is noted as "?" so that its name still takes part in the
    // comparison.
    found[names + start] = length < 0 ? "?" : std::string(value, static_cast<std::size_t>(length));
  }
  return found;
}

// An access ACL as the kernel stores it: owner rw, user 4321 rw, group r,
// mask rw, others nothing.
std::string access_acl() {
  // Two 16-bit fields and one 32-bit field fill 8 bytes without padding, so the array can be
  // copied byte for byte into the kernel's layout.
  struct Entry {
    std::uint16_t tag, permissions;
    std::uint32_t id;
  };
  // Permissions add up from 4 for read and 2 for write, so 6 is rw. The entry for a named user is
  // the one that carries an id; the others hold ~0U in its place.
  const Entry entries[] = {{0x01, 6, ~0U}, {0x02, 6, 4321}, {0x04, 4, ~0U}, {0x10, 6, ~0U}, {0x20, 0, ~0U}};
  std::string bytes(4, '\0');
  // The version takes four bytes with the lowest first. With five entries of 8 bytes after it, the
  // whole value is 4 + 40 = 44 bytes long.
  bytes[0] = 2;  // version
  bytes.append(reinterpret_cast<const char*>(entries), sizeof entries);
  return bytes;
}

TEST_F(ReplaceWhatIsThere, TheAclAndTheAttributesOfTheOldFileAreKept) {
  ASSERT_TRUE(replace_file_atomically(path("out.xml"), "old"));
  const std::string acl = access_acl();
  if (::setxattr(path("out.xml").c_str(), "user.origin", "kept", 4, 0) != 0 ||
      ::setxattr(path("out.xml").c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
    GTEST_SKIP() << "the temporary folder's file system has no user attributes or ACLs";
  }
  // Attributes under "trusted." are open to privileged processes only, so this one is tried as
  // root.
  if (::geteuid() == 0) {
    ASSERT_EQ(::setxattr(path("out.xml").c_str(), "trusted.origin", "root's", 6, 0), 0);
  }
  const auto before = attributes_of(path("out.xml"));
  // Makes sure that the ACL is really in the first listing; two listings that both lack it would
  // compare equal below.
  ASSERT_EQ(before.at("system.posix_acl_access"), acl);
  const ino_t inode_before = status_of(path("out.xml")).st_ino;

  ASSERT_TRUE(replace_file_atomically(path("out.xml"), "new"));
  EXPECT_EQ(read_file(path("out.xml")).value(), "new");
  // The inode is new, so the attributes were carried over to another file and did not just stay
  // where they were.
  EXPECT_NE(status_of(path("out.xml")).st_ino, inode_before);
  EXPECT_EQ(attributes_of(path("out.xml")), before);
  EXPECT_EQ(status_of(path("out.xml")).st_mode & 0777, 0660U);  // the mask shows as the group bits
}

TEST_F(ReplaceWhatIsThere, AFifoWithoutAReaderIsAnErrorNotAWait) {
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  // There is no reader and no second thread here, so an open that waits for a reader would hang
  // the test for good. The expected text is that of ENXIO, which a non-blocking open for writing
  // gives.
  const Status written = replace_file_atomically(path("pipe"), "new");
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().message, path("pipe").string() + ": No such device or address");
  EXPECT_TRUE(S_ISFIFO(status_of(path("pipe")).st_mode));
}

TEST_F(ReplaceWhatIsThere, AnImmutableFileIsRefusedWithTheSystemsReason) {
  ASSERT_TRUE(replace_file_atomically(path("out.xml"), "old"));
  // Opened before the flag is set and kept open, because the same descriptor is needed afterwards
  // to take the flag away again.
  const int fd = ::open(path("out.xml").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  int flags = 0;
  // The present flags are read first and the immutable bit is added to them, so that setting the
  // flags does not clear others the file has. The comma lets the change stand between the two
  // calls within one condition.
  const bool immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                         (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  if (!immutable) {
    ::close(fd);
    GTEST_SKIP() << "chattr +i needs root and a file system that has the flag";
  }
  const Status written = replace_file_atomically(path("out.xml"), "new");
  // The flag goes before the assertions: a failed one would return early and leave a file that
  // even root cannot delete from the temporary folder.
  flags &= ~FS_IMMUTABLE_FL;
  ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  ::close(fd);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().message, path("out.xml").string() + ": Operation not permitted");
  EXPECT_EQ(read_file(path("out.xml")).value(), "old");
  EXPECT_EQ(entry_names(), std::vector<std::filesystem::path>{"out.xml"});
}

// The temporary name has a fixed length: neither a name of 255 bytes nor a
// relative path of 4,095 bytes (the most the system takes) is too long.
TEST_F(ReplaceWhatIsThere, NamesAsLongAsTheSystemAllowsCanBeWritten) {
  const std::string longest(255, 'n');
  // The first round creates the file and the second replaces it, so both paths have to cope with
  // the long name.
  for (const char* contents : {"old", "new"}) {
    ASSERT_TRUE(replace_file_atomically(folder() / longest, contents)) << contents;
  }
  EXPECT_EQ(read_file(folder() / longest).value(), "new");
  EXPECT_EQ(entry_names(), std::vector<std::filesystem::path>{longest});

  // Without faults this serves to run the code in a child process, whose change of current folder
  // does not reach the other tests.
  const std::string answer = syscall_faults::run_with_faults({}, [&] {
    if (::chdir(folder().c_str()) != 0) return std::string("chdir failed");
    std::string relative;
    // The sum is 15 × (255 + 1) = 3,840 bytes of folders with their slashes, plus 255 for the
    // name. The terminating NUL byte brings it to 4,096.
    for (int depth = 0; depth < 15; ++depth) {  // 15 folders of 255 bytes and a name: 4,095 bytes
      relative += std::string(255, static_cast<char>('a' + depth));
      if (::mkdir(relative.c_str(), 0700) != 0) return std::string("mkdir failed");
      relative += '/';
    }
    relative += longest;
    // Guards the sum above: a shorter path would let the test pass without reaching the limit.
    if (relative.size() != 4095) return std::string("wrong length");
    for (const char* contents : {"old", "new"}) {
      const Status written = replace_file_atomically(relative, contents);
      // The message begins with the path of 4,095 bytes; dropping the first 4,000 keeps the
      // failure output short and still shows the reason at its end.
      if (!written.ok()) return written.error().message.substr(4000);
    }
    const auto read = read_file(relative);
    return read ? read.value() : read.error().message;
  });
  EXPECT_EQ(answer, "new");
}

}  // namespace
}  // namespace zelvo::host
