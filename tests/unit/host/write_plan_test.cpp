/*
 * Checks the decisions behind writing a file without creating one: the facts about a path, the
 * error codes and the link targets are all made up in memory. One table maps what is found at a
 * path to a way of writing, and a second maps a failed step of a replacement to the next thing to
 * try. The remaining tests walk chains of symbolic links through a reader backed by a map,
 * including loops, refusals and the limit on length.
 */
#include "host/write_plan.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>

namespace zelvo::host {
namespace {

// The defaults describe a plain case: writable, reached by name and with one link. A nonzero
// write_access is the errno that writing would meet.
PathFacts facts(NodeKind kind, int write_access = 0, bool reached_by_name = true, unsigned long links = 1) {
  PathFacts made;
  made.kind = kind;
  made.write_access = write_access;
  made.reached_by_name = reached_by_name;
  made.links = links;
  return made;
}

PathFacts mounted_over(int write_access = 0) {
  PathFacts made = facts(NodeKind::kRegular, write_access);
  made.mount_root = true;
  return made;
}

// Only the error is set; the other facts keep their defaults, as nothing was learned about the
// path.
PathFacts failed_lookup(int code) {
  PathFacts made;
  made.lookup_error = code;
  return made;
}

// An error in write_access outweighs the kind of node: the bind mount that is written in place
// when writable is refused with EROFS when read-only, and a device with EACCES is refused too.
// ETXTBSY is the exception and still leads to a replacement. A directory is refused with EISDIR
// although its write_access is 0. The file with three hard links is replaced like any other, so
// its other names keep the old content.
TEST(PlanWrite, WhatIsAtThePathDecidesHowItIsWritten) {
  const struct {
    const char* what;
    PathFacts facts;
    WritePlan expected;
  } cases[] = {
      {"nothing there (or a dangling link)", facts(NodeKind::kMissing), {WriteWay::kReplace}},
      {"a regular file", facts(NodeKind::kRegular), {WriteWay::kReplace}},
      {"a file with three hard links", facts(NodeKind::kRegular, 0, true, 3), {WriteWay::kReplace}},
      {"a file the caller may not write", facts(NodeKind::kRegular, EACCES), {WriteWay::kRefuse, EACCES}},
      // The system's own first reason, not the one a rename tried anyway would give.
      {"an immutable file", facts(NodeKind::kRegular, EPERM), {WriteWay::kRefuse, EPERM}},
      {"a file on a read-only file system", facts(NodeKind::kRegular, EROFS), {WriteWay::kRefuse, EROFS}},
      {"a file bind-mounted over the path", mounted_over(), {WriteWay::kInPlace}},
      {"a read-only bind mount of the file", mounted_over(EROFS), {WriteWay::kRefuse, EROFS}},
      // A file busy as a running program may still be replaced by a rename.
      {"a program being run", facts(NodeKind::kRegular, ETXTBSY), {WriteWay::kReplace}},
      {"a file reached only through /proc", facts(NodeKind::kRegular, 0, false), {WriteWay::kInPlace}},
      {"a directory", facts(NodeKind::kDirectory), {WriteWay::kRefuse, EISDIR}},
      {"a character or block device", facts(NodeKind::kDevice), {WriteWay::kInPlace}},
      {"a FIFO", facts(NodeKind::kFifo), {WriteWay::kInPlace}},
      {"a socket (its open then fails as an open would)", facts(NodeKind::kSocket), {WriteWay::kInPlace}},
      {"a device the caller may not write", facts(NodeKind::kDevice, EACCES), {WriteWay::kRefuse, EACCES}},
      {"a path through a file", failed_lookup(ENOTDIR), {WriteWay::kRefuse, ENOTDIR}},
      {"a path through a folder the caller may not search", failed_lookup(EACCES), {WriteWay::kRefuse, EACCES}},
  };
  for (const auto& c : cases) EXPECT_EQ(plan_write(c.facts), c.expected) << c.what;
}

// The same code can lead to different ways, depending on the step and on the file. EACCES from a
// temporary file falls back to writing in place if a writable file exists, but fails if there is
// none to open. ENOENT fails when the unnamed file cannot be made, yet leads to a named one when
// only the link step failed. A full folder or a disk error ends the attempt even though the file
// is writable.
TEST(FallbackAfter, EachFailedStepLeadsToTheWayThatCanStillWork) {
  const PathFacts writable = facts(NodeKind::kRegular);
  const PathFacts missing = facts(NodeKind::kMissing);
  const PathFacts read_only_fs = facts(NodeKind::kRegular, EROFS);
  const struct {
    const char* what;
    ReplaceStep step;
    int code;
    PathFacts facts;
    Fallback expected;
  } cases[] = {
      {"no unnamed files on this file system", ReplaceStep::kUnnamedTemp, EOPNOTSUPP, writable, Fallback::kNamedTemp},
      {"a kernel without O_TMPFILE opens the folder", ReplaceStep::kUnnamedTemp, EISDIR, writable, Fallback::kNamedTemp},
      {"O_TMPFILE not understood", ReplaceStep::kUnnamedTemp, EINVAL, missing, Fallback::kNamedTemp},
      {"folder refuses new files, file writable", ReplaceStep::kUnnamedTemp, EACCES, writable, Fallback::kInPlace},
      {"folder refuses new files, no file yet", ReplaceStep::kUnnamedTemp, EACCES, missing, Fallback::kFail},
      {"folder on a read-only bind mount, file writable", ReplaceStep::kNamedTemp, EROFS, writable, Fallback::kInPlace},
      {"read-only file system under both", ReplaceStep::kUnnamedTemp, EROFS, read_only_fs, Fallback::kFail},
      {"root squashed on the folder", ReplaceStep::kNamedTemp, EPERM, writable, Fallback::kInPlace},
      {"folder full", ReplaceStep::kNamedTemp, ENOSPC, writable, Fallback::kFail},
      {"folder missing", ReplaceStep::kUnnamedTemp, ENOENT, missing, Fallback::kFail},
      {"no /proc and no capability to link", ReplaceStep::kLink, ENOENT, writable, Fallback::kNamedTemp},
      {"file bind-mounted over the path", ReplaceStep::kRename, EBUSY, writable, Fallback::kInPlace},
      {"rename across mounts", ReplaceStep::kRename, EXDEV, writable, Fallback::kInPlace},
      {"sticky folder, another user's writable file", ReplaceStep::kRename, EPERM, writable, Fallback::kInPlace},
      {"busy, but nothing to open in place", ReplaceStep::kRename, EBUSY, missing, Fallback::kFail},
      {"disk error while renaming", ReplaceStep::kRename, EIO, writable, Fallback::kFail},
  };
  for (const auto& c : cases) EXPECT_EQ(fallback_after(c.step, c.code, c.facts), c.expected) << c.what;
}

// A file system of names and link texts: a name absent from `links` is no
// link. Names are compared with "/" between their parts on every host.
ReadLink links_of(std::map<std::string, std::string> links) {
  // The function returned here outlives the parameter, so it takes the map into itself.
  return [links = std::move(links)](const std::filesystem::path& path) -> Result<std::optional<std::filesystem::path>> {
    // One fixed name stands for a link that cannot be read, so that the error path can be tested.
    if (path.generic_string() == "/denied/x") return Error{"denied", EACCES};
    const auto found = links.find(path.generic_string());
    // An empty optional is a success that means "no link", and so ends a chain; it is distinct
    // from the error above.
    if (found == links.end()) return std::optional<std::filesystem::path>();
    return std::optional<std::filesystem::path>(found->second);
  };
}

// A relative target is joined to the folder of the link that holds it, and the result is not
// tidied up. From /srv/chain, "next" gives /srv/next, whose target gives
// /srv/../etc/norq/norqconfig.xml with the ".." kept. That spelling is not a key of the map, so
// the chain ends there. The pipe text is joined in the same way, and /srv/dangling shows that the
// last name need not exist.
TEST(FollowLinks, EndsAtTheLastNameOfTheChain) {
  const ReadLink read_link = links_of({
      {"/srv/norqconfig.xml", "/etc/norq/norqconfig.xml"},       // absolute
      {"/srv/chain", "next"},                                    // relative to /srv
      {"/srv/next", "../etc/norq/norqconfig.xml"},               // up, then down
      {"/srv/dangling", "missing/new.xml"},                      // its target does not exist
      {"here", "there"},                                         // a relative path stays relative
      {"/dev/stdout", "/proc/self/fd/1"},
      {"/proc/self/fd/1", "pipe:[4711]"},                       // names no path
      {"/loop/a", "b"},
      {"/loop/b", "a"},
  });
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"/srv/plain.xml", "/srv/plain.xml"},
      {"/srv/norqconfig.xml", "/etc/norq/norqconfig.xml"},
      {"/srv/chain", "/srv/../etc/norq/norqconfig.xml"},
      {"/srv/dangling", "/srv/missing/new.xml"},
      {"here", "there"},
      {"/dev/stdout", "/proc/self/fd/pipe:[4711]"},
  };
  for (const auto& c : cases) {
    const auto last = follow_links(c.path, read_link);
    ASSERT_TRUE(last.ok()) << c.path;
    EXPECT_EQ(last.value().generic_string(), c.expected) << c.path;
  }
  // Each of the two names leads to the other, so no last name exists and the walk has to end with
  // an error.
  const auto loop = follow_links("/loop/a", read_link);
  ASSERT_FALSE(loop.ok());
  EXPECT_EQ(loop.error().code, ELOOP);
  // The reader's own error code must come through unchanged, not be taken for the end of the
  // chain.
  const auto denied = follow_links("/denied/x", read_link);
  ASSERT_FALSE(denied.ok());
  EXPECT_EQ(denied.error().code, EACCES);
}

TEST(FollowLinks, FortyLinksAreFollowedAndTheFortyFirstIsTooMany) {
  std::map<std::string, std::string> chain;
  // Makes 41 links, /l0 to /l40, each naming the next; /l41 is no key and therefore the end.
  for (int i = 0; i < 41; ++i) chain["/l" + std::to_string(i)] = "/l" + std::to_string(i + 1);
  const ReadLink read_link = links_of(chain);
  // Starting one name later leaves exactly 40 links to follow, the longest chain that succeeds.
  EXPECT_EQ(follow_links("/l1", read_link).value().generic_string(), "/l41");
  const auto too_long = follow_links("/l0", read_link);
  ASSERT_FALSE(too_long.ok());
  EXPECT_EQ(too_long.error().code, ELOOP);
}

}  // namespace
}  // namespace zelvo::host
